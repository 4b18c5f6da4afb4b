object frmTestBase: TfrmTestBase
  Left = 100
  Top = 80
  ClientWidth = 480
  ClientHeight = 320
  Caption = '基础窗体'
  OnCreate = FormCreate
  object pnlTop: TPanel
    Left = 0
    Top = 0
    Width = 480
    Height = 40
    Caption = '标题'
  end
  object pnlBottom: TPanel
    Left = 0
    Top = 270
    Width = 480
    Height = 50
    object btnOk: TButton
      Left = 300
      Top = 12
      Caption = '确定(&O)'
      OnClick = btnOkClick
    end
    object btnCancel: TButton
      Left = 390
      Top = 12
      Caption = '取消(&C)'
      OnClick = btnCancelClick
    end
  end
end
