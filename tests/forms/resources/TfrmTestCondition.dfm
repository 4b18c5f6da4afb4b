inherited frmTestCondition: TfrmTestCondition
  Caption = '条件窗体'
  inherited pnlTop: TPanel
    Caption = '查询条件'
    object lblCustomer: TLabel
      Left = 8
      Top = 12
      Caption = '客户编号(&K)'
      FocusControl = edCustomer
    end
    object edCustomer: TEdit
      Left = 96
      Top = 8
      Width = 120
      OnChange = edCustomerChange
    end
  end
  inherited pnlBottom: TPanel
    inherited btnOk: TButton
      Caption = '查询(&Q)'
    end
  end
end
