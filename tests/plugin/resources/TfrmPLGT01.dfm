inherited frmPLGT01: TfrmPLGT01
  Caption = 'PLGT01'
  OnHide = TestJobHide
  OnDestroy = TestJobDestroy
end
