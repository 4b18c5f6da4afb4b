inherited frmTestJob: TfrmTestJob
  Caption = '坏账冲销'
  Mode = 'batch'
  inherited pnlBottom: TPanel
    inherited btnCancel: TButton
      OnClick = btnCloseClick
    end
    object btnPrint: TButton
      Left = 210
      Top = 12
      Caption = '打印(&P)'
      OnClick = btnPrintClick
    end
  end
  inherited pgOption: TPageControl
    inherited tsOption: TTabSheet
      object grdRows: TStringGrid
        Left = 8
        Top = 40
        ColCount = 3
      end
    end
  end
end
