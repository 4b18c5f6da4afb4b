inherited frmTestBatch: TfrmTestBatch
  Caption = '批次窗体'
  inherited pgOption: TPageControl
    object tsSchedule: TTabSheet
      Caption = '排程'
      object edRunAt: TMaskEdit
        Left = 8
        Top = 8
        EditMask = '!99:99;1;_'
        OnExit = edRunAtExit
      end
    end
  end
end
