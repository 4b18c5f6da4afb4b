inherited frmTESTJOB: TfrmTESTJOB
  Caption = 'TESTJOB'
  OnHide = TestJobHide
  OnDestroy = TestJobDestroy
end
