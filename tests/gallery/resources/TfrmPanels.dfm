object frmPanels: TfrmPanels
  Left = 120
  Top = 60
  ClientWidth = 760
  ClientHeight = 300
  Caption = '选择面板'
  Color = clBtnFace
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = '宋体'
  object spCustomer: TSelectPanel
    Left = 8
    Top = 8
    Width = 353
    Height = 45
    Caption = '客户编号'
    TabOrder = 0
    GlyphIndex = 60
  end
  object spDate: TSelectPanel
    Left = 8
    Top = 64
    Width = 200
    Height = 105
    Caption = '单据日期'
    TabOrder = 1
    UseVertical = True
    OtherWidth = 353
    OtherHeight = 45
    EditMask = '9999/99/99;1;_'
    ValueType = vt_Date
    DateType = dt_YYYYMMDD
    GlyphIndex = 9
  end
  object spDept: TSelectPanel
    Left = 216
    Top = 64
    Width = 200
    Height = 105
    Caption = '部门编号'
    TabOrder = 2
    Style = sp_Discrete
    OtherWidth = 353
    OtherHeight = 45
    GlyphIndex = 78
  end
  object spSales: TSelectPanel
    Left = 424
    Top = 8
    Width = 240
    Height = 120
    Caption = '业务员'
    TabOrder = 3
    Style = sp_UserChoice
    OtherWidth = 353
    OtherHeight = 45
    GlyphIndex = 39
    BeginWords.Strings = (
      '从'
      '自')
    FinalWords.Strings = (
      '到'
      '至')
  end
  object spCurrency: TSelectPanel
    Left = 424
    Top = 136
    Width = 240
    Height = 120
    Caption = '币别'
    TabOrder = 4
    Style = sp_UserChoice
    UserChoice = False
    OtherWidth = 353
    OtherHeight = 45
    GlyphIndex = 44
    HintWord = '区间选择(&R)'
  end
end
