object frmValues: TfrmValues
  Left = -8
  Width = 1024
  Caption = '坏账'#20914#38144' ''quoted'''
  Font.Style = [fsBold, fsItalic]
  Hint = 'line one'#13#10'line two'
  Ratio = 1.25E+002
  Items.Strings = (
    'first'
    'second')
  Glyph.Data = {
    0A000000424D0A0000000000}
  Columns = <
    item
      FieldName = 'TA001'
      Width = 80
    end>
  object pnl: TPanel
    inline fraX: TfraX
    end
  end
end
