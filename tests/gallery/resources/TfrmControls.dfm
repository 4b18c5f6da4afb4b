object frmControls: TfrmControls
  Left = 60
  Top = 40
  ClientWidth = 800
  ClientHeight = 560
  Caption = '全部控件'
  Color = clBtnFace
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = '宋体'
  ShowHint = True
  object lblName: TLabel
    Left = 8
    Top = 12
    Caption = '客户名称'
  end
  object edName: TEdit
    Left = 64
    Top = 8
    Width = 120
    Height = 21
    Text = '华东电子有限公司'
    TabOrder = 0
  end
  object spnDays: TSpinEdit
    Left = 192
    Top = 8
    Width = 64
    Height = 22
    MaxValue = 365
    MinValue = 0
    Value = 30
    TabOrder = 1
  end
  object cboType: TComboBox
    Left = 264
    Top = 8
    Width = 128
    Height = 21
    TabOrder = 2
    Items.Strings = (
      '销售发票'
      '预开发票'
      '其他应收单')
  end
  object btnPlain: TButton
    Left = 400
    Top = 6
    Width = 75
    Height = 25
    Caption = '确定'
    Hint = '保存并关闭'
    TabOrder = 3
  end
  object spdFind: TSpeedButton
    Left = 480
    Top = 6
    Width = 25
    Height = 25
    Caption = '...'
    Hint = '查询'
  end
  object mmoNote: TMemo
    Left = 520
    Top = 8
    Width = 264
    Height = 58
    TabOrder = 4
  end
  object grpOptions: TGroupBox
    Left = 8
    Top = 40
    Width = 184
    Height = 96
    Caption = '冲销选项'
    TabOrder = 5
    object rbAll: TRadioButton
      Left = 12
      Top = 20
      Width = 120
      Height = 17
      Caption = '全部冲销'
      Checked = True
      TabOrder = 0
    end
    object rbPart: TRadioButton
      Left = 12
      Top = 42
      Width = 120
      Height = 17
      Caption = '部分冲销'
      TabOrder = 1
    end
    object chkDetail: TCheckBox
      Left = 12
      Top = 66
      Width = 120
      Height = 17
      Caption = '显示明细'
      Checked = True
      TabOrder = 2
    end
  end
  object btnOK: TBitBtn
    Left = 200
    Top = 40
    Width = 84
    Height = 27
    Kind = bkOK
    TabOrder = 6
  end
  object btnCancel: TBitBtn
    Left = 288
    Top = 40
    Width = 84
    Height = 27
    Kind = bkCancel
    TabOrder = 7
  end
  object btnYes: TBitBtn
    Left = 376
    Top = 40
    Width = 84
    Height = 27
    Kind = bkYes
    TabOrder = 8
  end
  object btnNo: TBitBtn
    Left = 200
    Top = 72
    Width = 84
    Height = 27
    Kind = bkNo
    TabOrder = 9
  end
  object btnClose: TBitBtn
    Left = 288
    Top = 72
    Width = 84
    Height = 27
    Kind = bkClose
    TabOrder = 10
  end
  object btnHelp: TBitBtn
    Left = 376
    Top = 72
    Width = 84
    Height = 27
    Kind = bkHelp
    TabOrder = 11
  end
  object btnAbort: TBitBtn
    Left = 200
    Top = 104
    Width = 84
    Height = 27
    Kind = bkAbort
    TabOrder = 12
  end
  object btnRetry: TBitBtn
    Left = 288
    Top = 104
    Width = 84
    Height = 27
    Kind = bkRetry
    TabOrder = 13
  end
  object btnIgnore: TBitBtn
    Left = 376
    Top = 104
    Width = 84
    Height = 27
    Kind = bkIgnore
    TabOrder = 14
  end
  object btnAll: TBitBtn
    Left = 464
    Top = 104
    Width = 84
    Height = 27
    Kind = bkAll
    TabOrder = 15
  end
  object lstDocs: TListBox
    Left = 560
    Top = 72
    Width = 224
    Height = 64
    TabOrder = 16
    Items.Strings = (
      '销售发票 61'
      '预开发票 6A'
      '多角贸易结账单 66'
      '其他应收单 6B'
      '销货退回单 6C'
      '应收票据 6D'
      '坏账冲销单 6E'
      '预收冲应收 6F')
  end
  object lvAmounts: TListView
    Left = 8
    Top = 144
    Width = 384
    Height = 120
    TabOrder = 17
  end
  object tvAccounts: TTreeView
    Left = 400
    Top = 144
    Width = 184
    Height = 120
    TabOrder = 18
  end
  object pgTabs: TPageControl
    Left = 592
    Top = 144
    Width = 192
    Height = 120
    TabOrder = 19
    object tsFirst: TTabSheet
      Caption = '基本'
    end
    object tsSecond: TTabSheet
      Caption = '金额'
    end
    object tsThird: TTabSheet
      Caption = '备注'
    end
  end
  object grdString: TStringGrid
    Left = 8
    Top = 272
    Width = 384
    Height = 130
    TabOrder = 20
  end
  object grdAlign: TStringAlignGrid
    Left = 400
    Top = 272
    Width = 384
    Height = 130
    TabOrder = 21
  end
  object bvTop: TBevel
    Left = 8
    Top = 412
    Width = 384
    Height = 2
    Shape = bsTopLine
  end
  object bvBox: TBevel
    Left = 400
    Top = 412
    Width = 120
    Height = 40
  end
  object bvRaised: TBevel
    Left = 528
    Top = 412
    Width = 120
    Height = 40
    Style = bsRaised
  end
  object pnlTools: TPanel
    Left = 8
    Top = 420
    Width = 384
    Height = 32
    TabOrder = 22
    object tbTools: TToolBar
      Left = 1
      Top = 1
      Width = 382
      Height = 30
      ShowCaptions = True
      ButtonWidth = 60
      ButtonHeight = 26
      TabOrder = 0
    end
  end
  object sbStatus: TStatusBar
    Left = 0
    Top = 506
    Width = 792
    Height = 20
    Align = alBottom
  end
end
