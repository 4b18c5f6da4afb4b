inherited frmWOT001: TfrmWOT001
  Caption = '测试作业'
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object lblDate: TLabel
        Left = 8
        Top = 12
        Caption = '单据日期'
      end
      object edDate: TMaskEdit
        Left = 72
        Top = 8
        Width = 85
        Height = 21
        TabOrder = 0
        OnExit = edDateExit
      end
      object edCode: TEdit
        Left = 72
        Top = 34
        Width = 85
        Height = 21
        TabOrder = 1
      end
      object mmNote: TMemo
        Left = 180
        Top = 8
        Width = 140
        Height = 60
        TabOrder = 2
      end
      object spRange: TSelectPanel
        Left = 8
        Top = 72
        Width = 300
        Height = 48
        Caption = '客户'
        TabOrder = 3
      end
      object rgKind: TKtRadioGroup
        Left = 8
        Top = 124
        Width = 150
        Height = 60
        Caption = '类别'
        Items.Strings = (
          '销售'
          '其他')
        TabOrder = 4
      end
      object grdLines: TStringGrid
        Left = 170
        Top = 124
        Width = 150
        Height = 60
        ColCount = 3
        RowCount = 2
        FixedCols = 1
        FixedRows = 1
        TabOrder = 5
      end
    end
  end
  inherited Panel1: TPanel
    inherited btnOk: TBitBtn
      OnClick = btnOkClick
    end
  end
end
