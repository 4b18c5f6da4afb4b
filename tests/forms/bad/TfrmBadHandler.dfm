object frmBadHandler: TfrmBadHandler
  Caption = 'Bad'
  OnShow = FormShow
  object btnOk: TButton
    OnClick = btnOkClick
  end
  object btnCancel: TButton
    OnClick = btnCancelClick
  end
end
