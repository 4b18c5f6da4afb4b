object frmBadHandler: TfrmBadHandler
  Caption = 'Bad'
  OnShow = FormShow
  object btnOk: TButton
    OnClick = btnOkClick
    OnKeyDown = btnOkClick
  end
  object btnCancel: TButton
    OnClick = btnCancelClick
  end
end
