inherited frmBaseGene: TfrmBaseGene
  Left = 0
  Top = 0
  Width = 509
  Height = 355
  ActiveControl = pgOption
  BorderIcons = [biMaximize]
  Font.Height = -13
  Font.Name = '宋体'
  KeyPreview = True
  Position = poScreenCenter
  OnClose = FormClose
  OnKeyDown = FormKeyDown
  OnKeyPress = FormKeyPress
  object pnlCondition: TPanel
    Left = 0
    Top = 0
    Width = 151
    Height = 285
    Align = alLeft
    BevelOuter = bvNone
    TabOrder = 0
    object lblCondition: TLabel
      Left = 0
      Top = 0
      Width = 151
      Height = 18
      Align = alTop
      Caption = ' 条件方案'
    end
    object ToolBar1: TToolBar
      Left = 0
      Top = 18
      Width = 151
      Height = 26
      ButtonWidth = 25
      ButtonHeight = 24
      Flat = True
      Images = ImageList1
      TabOrder = 0
      object btnInsert: TToolButton
        Left = 0
        Top = 0
        Caption = '保存(&S)'
        Hint = '保存'
        ImageIndex = 1
      end
      object btnOpen: TToolButton
        Left = 25
        Top = 0
        Caption = '开启(&O)'
        Hint = '开启'
        ImageIndex = 2
      end
      object btnDelete: TToolButton
        Left = 50
        Top = 0
        Caption = '删除(&D)'
        Hint = '删除'
        ImageIndex = 3
      end
      object ToolButton1: TToolButton
        Left = 75
        Top = 0
        Caption = 'ViewIcon'
        DropdownMenu = mnList
        ImageIndex = 4
        Style = tbsDropDown
        OnClick = ToolButton1Click
      end
    end
    object lstCondition: TListView
      Left = 0
      Top = 44
      Width = 151
      Height = 241
      Align = alClient
      LargeImages = ImageList2
      PopupMenu = muOperation
      SmallImages = ImageList1
      SortType = stText
      TabOrder = 1
      OnDblClick = lstConditionDblClick
    end
  end
  object Splitter1: TSplitter
    Left = 151
    Top = 0
    Width = 3
    Height = 285
  end
  object pgOption: TExtPageControl
    Left = 154
    Top = 0
    Width = 347
    Height = 285
    ActivePage = tsOption1
    Align = alClient
    Hint = '请输入选项条件'
    TabOrder = 1
    OnChange = pgOptionChange
    OnChanging = pgOptionChanging
    object tsOption1: TTabSheet
      Caption = '基本选项'
    end
    object tsOption2: TTabSheet
      Caption = '系统选项'
      ImageIndex = 1
      OnShow = tsOption2Show
      object lblToday: TDBLabel
        Left = 8
        Top = 12
        Width = 48
        Height = 13
        Caption = '制表日期'
        FocusControl = edPrintDate
      end
      object edPrintDate: TMaskEdit
        Left = 60
        Top = 8
        Width = 85
        Height = 21
        Hint = '[F2]日期快手'
        TabOrder = 0
      end
      object btnPrintDate: TF2Button
        Left = 147
        Top = 8
        Width = 21
        Height = 21
        Hint = '日期快手'
        F2Control = edPrintDate
        GlyphIndex = 9
      end
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 285
    Width = 501
    Height = 43
    Align = alBottom
    TabOrder = 2
    object btnOk: TBitBtn
      Left = 318
      Top = 9
      Width = 80
      Height = 25
      Caption = '确定'
      Hint = '确定'
      TabOrder = 0
    end
    object btnCancel: TBitBtn
      Left = 408
      Top = 9
      Width = 80
      Height = 25
      Cancel = True
      Caption = '取消'
      Hint = '取消'
      ModalResult = 2
      TabOrder = 1
      OnClick = btnCancelClick
    end
  end
  object muOperation: TPopupMenu
    object N2: TMenuItem
      Caption = '开启(&O)'
    end
    object N3: TMenuItem
      Caption = '删除(&D)'
    end
  end
  object mnList: TPopupMenu
    object N7: TMenuItem
      Caption = '大型图标(&G)'
      Checked = True
      GroupIndex = 1
      RadioItem = True
      OnClick = N7Click
    end
    object N8: TMenuItem
      Caption = '小型图标(&M)'
      GroupIndex = 1
      RadioItem = True
      OnClick = N8Click
    end
    object N9: TMenuItem
      Caption = '清单(&L)'
      GroupIndex = 1
      RadioItem = True
      OnClick = N9Click
    end
    object N10: TMenuItem
      Caption = '详细信息(&D)'
      GroupIndex = 1
      RadioItem = True
      OnClick = N10Click
    end
  end
  object MainMidas: TSocketConnection
    ObjectBroker = ObjBroker
    SupportCallbacks = False
  end
  object ObjBroker: TSimpleObjectBroker
  end
  object ClientDataSet1: TwwClientDataSet
    RemoteServer = MainMidas
    ProviderName = 'pvdConSave'
  end
  object ImageList1: TImageList
    Height = 18
    Width = 18
  end
  object ImageList2: TImageList
    Height = 24
    Width = 24
  end
end
