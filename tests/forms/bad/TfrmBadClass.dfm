object frmBadClass: TfrmBadClass
  object pnlMain: TPanel
    Caption = 'Main'
    object edCode: TNoSuchControl
    end
  end
end
