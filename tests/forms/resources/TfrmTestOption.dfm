inherited frmTestOption: TfrmTestOption
  Caption = '选项窗体'
  inherited pnlTop: TPanel
    inherited edCustomer: TEdit
      Text = 'C001'
    end
  end
  object pgOption: TPageControl
    Left = 0
    Top = 40
    Width = 480
    Height = 230
    object tsOption: TTabSheet
      Caption = '选项'
      object chkAll: TCheckBox
        Left = 8
        Top = 8
        Caption = '全部(&A)'
        OnClick = chkAllClick
      end
    end
  end
end
