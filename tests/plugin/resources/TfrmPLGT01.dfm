inherited frmPLGT01: TfrmPLGT01
  Caption = 'PLGT01'
  OnHide = TestJobHide
  OnDestroy = TestJobDestroy
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object lblCustomer: TLabel
        Left = 8
        Top = 12
        Caption = '客户编号'
      end
      object edCustomer: TEdit
        Left = 72
        Top = 8
        Width = 100
        Height = 21
        TabOrder = 0
      end
    end
  end
end
