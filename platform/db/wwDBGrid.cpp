/*
 * Data-aware grid that shows a window of the dataset's records, one per data row. TwwGridDataLink
 * forwards dataset events to LinkActive, DataChanged, Scrolled, EditingChanged, LayoutChanged and
 * UpdateData. LayoutChanged rebuilds FColumns from the visible fields, turns a TwwClientDataSet's
 * control types into check-box or combo columns, and sizes the grid's columns. UpdateRowCount and
 * SyncCurrent then fit the rows and keep FFirstRecord so the current record stays in view. Row
 * moves go through the dataset, which scrolls back into the grid, and FSyncing stops the grid's
 * own moves from looping.
 */
#include "platform/db/wwDBGrid.h"

#include "platform/db/wwClient.h"
#include "platform/db/wwDBComboBox.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <algorithm>

namespace db {

using namespace vcl;

namespace {

// Pixel width of the indicator column when dgIndicator is on.
constexpr int IndicatorWidth = 11;
// Key codes used by KeyDown for paging, Home, End and Insert.
constexpr uint16_t VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_INSERT = 0x2D;

// DrawDataCell right-aligns fields of these types.
bool IsNumeric(const TField* f) {
    switch (f->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- Type information ----------------------------------------------------------------------

const rtl::TTypeInfo* wwDBGridOptionsTypeInfo() {
    // Built on the first call and shared after that. Each name's position in the list is that
    // option's position in the set.
    static const rtl::TTypeInfo* t = rtl::SetTypeInfo(
        "TwwDBGridOptions", rtl::EnumTypeInfo("TwwDBGridOption", {"dgEditing",
                                                                  "dgAlwaysShowEditor",
                                                                  "dgTitles",
                                                                  "dgIndicator",
                                                                  "dgColumnResize",
                                                                  "dgColLines",
                                                                  "dgRowLines",
                                                                  "dgTabs",
                                                                  "dgRowSelect",
                                                                  "dgAlwaysShowSelection",
                                                                  "dgConfirmDelete",
                                                                  "dgCancelOnExit",
                                                                  "dgMultiSelect",
                                                                  "dgWordWrap",
                                                                  "dgPerfectRowFit",
                                                                  "dgShowFooter",
                                                                  "dgShowCellHint",
                                                                  "dgTrailingEllipsis",
                                                                  "dgDblClickColSizing",
                                                                  "dgFixedResizable",
                                                                  "dgFixedEditable",
                                                                  "dgProportionalColResize",
                                                                  "dgFixedProportionalResize",
                                                                  "dgRowResize",
                                                                  "dgHideBottomDataLine"}));
    return t;
}

const rtl::TTypeInfo* wwDBGridKeyOptionsTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::SetTypeInfo("TwwDBGridKeyOptions",
                         rtl::EnumTypeInfo("TwwDBGridKeyOption",
                                           {"dgEnterToTab", "dgAllowDelete", "dgAllowInsert"}));
    return t;
}

RTL_BEGIN_CLASS(TwwIniAttributes, rtl::TPersistent)
c.Bool("Enabled", &TwwIniAttributes::Enabled, &TwwIniAttributes::SetEnabled);
c.Bool("SaveToRegistry", &TwwIniAttributes::SaveToRegistry, &TwwIniAttributes::SetSaveToRegistry);
c.Str("FileName", &TwwIniAttributes::FileName, &TwwIniAttributes::SetFileName);
c.Str("SectionName", &TwwIniAttributes::SectionName, &TwwIniAttributes::SetSectionName);
c.Str("Delimiter", &TwwIniAttributes::Delimiter, &TwwIniAttributes::SetDelimiter);
RTL_END_CLASS

void TwwIniAttributes::Assign(const rtl::TPersistent* source) {
    auto* s = dynamic_cast<const TwwIniAttributes*>(source);
    if (!s) {
        rtl::TPersistent::Assign(source);
        return;
    }
    FEnabled = s->FEnabled;
    FSaveToRegistry = s->FSaveToRegistry;
    FFileName = s->FFileName;
    FSectionName = s->FSectionName;
    FDelimiter = s->FDelimiter;
}

RTL_BEGIN_CLASS(TwwDBGrid, TCustomGrid)
c.Obj("DataSource", &TwwDBGrid::DataSource, &TwwDBGrid::SetDataSource);
c.Set("Options", &TwwDBGrid::Options, &TwwDBGrid::SetOptions, wwDBGridOptionsTypeInfo());
c.Set("KeyOptions", &TwwDBGrid::KeyOptions, &TwwDBGrid::SetKeyOptions,
      wwDBGridKeyOptionsTypeInfo());
c.Bool("ReadOnly", &TwwDBGrid::ReadOnly, &TwwDBGrid::SetReadOnly);
c.Obj("TitleFont", &TwwDBGrid::TitleFont, &TwwDBGrid::SetTitleFont);
c.Int("TitleColor", &TwwDBGrid::TitleColor, &TwwDBGrid::SetTitleColor, ColorTypeInfo());
c.Enum("TitleAlignment", &TwwDBGrid::TitleAlignment, &TwwDBGrid::SetTitleAlignment,
       AlignmentTypeInfo());
c.Int("TitleLines", &TwwDBGrid::TitleLines, &TwwDBGrid::SetTitleLines);
c.Bool("TitleButtons", &TwwDBGrid::TitleButtons, &TwwDBGrid::SetTitleButtons);
c.Int("FixedCols", &TwwDBGrid::FixedCols, &TwwDBGrid::SetFixedCols);
c.Enum("ScrollBars", &TwwDBGrid::ScrollBars, &TwwDBGrid::SetScrollBars, ScrollStyleTypeInfo());
c.Bool("ShowHorzScrollBar", &TwwDBGrid::ShowHorzScrollBar, &TwwDBGrid::SetShowHorzScrollBar);
c.Bool("ShowVertScrollBar", &TwwDBGrid::ShowVertScrollBar, &TwwDBGrid::SetShowVertScrollBar);
c.Obj("IniAttributes", &TwwDBGrid::IniAttributes, &TwwDBGrid::SetIniAttributes);
c.Bool("UseTFields", &TwwDBGrid::UseTFields, &TwwDBGrid::SetUseTFields);
c.Event("OnCalcCellColors", &TwwDBGrid::FOnCalcCellColors, "TCalcCellColorsEvent");
c.Event("OnTitleButtonClick", &TwwDBGrid::FOnTitleButtonClick, "TTitleButtonClickEvent");
c.Event("OnColEnter", &TwwDBGrid::FOnColEnter);
c.Event("OnColExit", &TwwDBGrid::FOnColExit);
RTL_END_CLASS

// ---- Data link -----------------------------------------------------------------------------

void TwwGridDataLink::ActiveChanged() {
    FGrid.LinkActive();
}
void TwwGridDataLink::EditingChanged() {
    FGrid.EditingChanged();
}
void TwwGridDataLink::DataSetChanged() {
    FGrid.DataChanged();
}
void TwwGridDataLink::DataSetScrolled(int) {
    FGrid.Scrolled();
}
void TwwGridDataLink::LayoutChanged() {
    FGrid.LayoutChanged();
}
void TwwGridDataLink::RecordChanged(TField*) {
    FGrid.Invalidate();
}
void TwwGridDataLink::UpdateData() {
    FGrid.UpdateData();
}

// ---- Grid ----------------------------------------------------------------------------------

TwwDBGrid::TwwDBGrid(TComponent* owner)
    : TCustomGrid(owner), FDataLink(std::make_unique<TwwGridDataLink>(*this)),
      FOptions{TwwDBGridOption::dgEditing,     TwwDBGridOption::dgTitles,
               TwwDBGridOption::dgIndicator,   TwwDBGridOption::dgColumnResize,
               TwwDBGridOption::dgColLines,    TwwDBGridOption::dgRowLines,
               TwwDBGridOption::dgTabs,        TwwDBGridOption::dgConfirmDelete,
               TwwDBGridOption::dgCancelOnExit},
      FKeyOptions{TwwDBGridKeyOption::dgAllowDelete, TwwDBGridKeyOption::dgAllowInsert},
      FTitleFont(std::make_unique<TFont>()), FIniAttributes(std::make_unique<TwwIniAttributes>()) {
    // The title font starts as a copy of the grid font. Any later change to it rebuilds the
    // layout, because the title height depends on it.
    FTitleFont->Assign(Font());
    FTitleFont->SetOnChange(rtl::MethodOf<&TwwDBGrid::TitleFontChanged>(this));
    // Pushes the default options into the base grid's line and editing flags.
    SetOptions(FOptions);
    // Default size is 320 by 120; SetBounds also recounts the rows.
    SetBounds(Left(), Top(), 320, 120);
    LayoutChanged();
}

// Unregisters from every combo so none of them notifies a destroyed grid, then detaches from the
// data source.
TwwDBGrid::~TwwDBGrid() {
    FTitleFont->SetOnChange({});
    for (auto& c : FColumns)
        if (c.Combo) c.Combo->RemoveFreeNotification(this);
    FDataLink->SetDataSource(nullptr);
}

void TwwDBGrid::TitleFontChanged(TObject*) {
    LayoutChanged();
}

// Setting the same source does nothing. A new source starts at the first record and rebuilds the
// columns.
void TwwDBGrid::SetDataSource(TDataSource* source) {
    if (source == DataSource()) return;
    FDataLink->SetDataSource(source);
    FFirstRecord = 0;
    LayoutChanged();
}

// Maps options onto base grid options. Options without a counterpart, such as dgConfirmDelete or
// dgCancelOnExit, are only checked by this class through FOptions. The indicator flag changes the
// columns, so the layout is rebuilt.
void TwwDBGrid::SetOptions(TwwDBGridOptions v) {
    FOptions = v;
    const bool cols = v.Contains(TwwDBGridOption::dgColLines);
    const bool rows = v.Contains(TwwDBGridOption::dgRowLines);
    TGridOptions g;
    if (cols) g.Include(TGridOption::goFixedVertLine).Include(TGridOption::goVertLine);
    if (rows) g.Include(TGridOption::goFixedHorzLine).Include(TGridOption::goHorzLine);
    if (v.Contains(TwwDBGridOption::dgEditing)) g.Include(TGridOption::goEditing);
    if (v.Contains(TwwDBGridOption::dgRowSelect)) g.Include(TGridOption::goRowSelect);
    if (v.Contains(TwwDBGridOption::dgTabs)) g.Include(TGridOption::goTabs);
    if (v.Contains(TwwDBGridOption::dgAlwaysShowEditor)) g.Include(TGridOption::goAlwaysShowEditor);
    FIndicator = v.Contains(TwwDBGridOption::dgIndicator);
    TCustomGrid::SetOptions(g);
    LayoutChanged();
}

// Turning read-only on drops an open editor's unwritten text.
void TwwDBGrid::SetReadOnly(bool v) {
    FReadOnly = v;
    if (v && EditorMode()) CancelEditor();
    Invalidate();
}

void TwwDBGrid::SetTitleFont(TFont* f) {
    // The grid keeps its own font object: the given font is copied, and null is ignored.
    if (f) FTitleFont->Assign(f);
}

void TwwDBGrid::SetTitleColor(int c) {
    FTitleColor = c;
    // The same colour fills the fixed data columns, the titles and the indicator.
    TCustomGrid::SetFixedColor(c);
}

void TwwDBGrid::SetTitleAlignment(TAlignment a) {
    FTitleAlignment = a;
    Invalidate();
}

void TwwDBGrid::SetTitleLines(int n) {
    FTitleLines = std::max(1, n);
    LayoutChanged();
}

void TwwDBGrid::SetFixedCols(int n) {
    // FFixedDataCols counts data columns only; LayoutChanged adds the indicator.
    FFixedDataCols = std::max(0, n);
    LayoutChanged();
}

bool TwwDBGrid::ShowHorzScrollBar() const {
    return FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
}

bool TwwDBGrid::ShowVertScrollBar() const {
    return FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
}

// An unchanged style does nothing; otherwise the rows are recounted and the view is told of the
// state change.
void TwwDBGrid::SetScrollBars(TScrollStyle s) {
    if (s == FScrollBars) return;
    FScrollBars = s;
    UpdateRowCount();
    ViewChanged(TViewChange::vcState);
}

// Combines the new horizontal choice with the current vertical one. For example, vertical shown
// and v true gives ssBoth.
void TwwDBGrid::SetShowHorzScrollBar(bool v) {
    const bool vert = ShowVertScrollBar();
    SetScrollBars(v ? (vert ? TScrollStyle::ssBoth : TScrollStyle::ssHorizontal)
                    : (vert ? TScrollStyle::ssVertical : TScrollStyle::ssNone));
}

void TwwDBGrid::SetShowVertScrollBar(bool v) {
    const bool horz = ShowHorzScrollBar();
    SetScrollBars(v ? (horz ? TScrollStyle::ssBoth : TScrollStyle::ssVertical)
                    : (horz ? TScrollStyle::ssHorizontal : TScrollStyle::ssNone));
}

// Pixels kept free below the rows, which reduce how many rows fit.
void TwwDBGrid::SetReservedBottomHeight(int h) {
    FReservedBottom = std::max(0, h);
    UpdateRowCount();
}

// While the dataset's controls are disabled, syncing, input and painting are skipped.
bool TwwDBGrid::Disabled() const {
    TDataSet* ds = DataSet();
    return ds && ds->ControlsDisabled();
}

// Text height of the grid font plus 4. This changes the canvas font, so drawing code must set its
// font again afterwards.
int TwwDBGrid::RowHeight() const {
    const_cast<TwwDBGrid*>(this)->Canvas()->Font()->Assign(Font());
    return const_cast<TwwDBGrid*>(this)->Canvas()->TextHeight("Wg") + 4;
}

// Grows with TitleLines; for example, a text height of 13 with two lines gives 30.
int TwwDBGrid::TitleHeight() const {
    auto* self = const_cast<TwwDBGrid*>(this);
    self->Canvas()->Font()->Assign(FTitleFont.get());
    return self->Canvas()->TextHeight("Wg") * FTitleLines + 4;
}

// A width the user set wins; it is keyed by field name, so it survives rebuilds. Otherwise the
// width is DisplayWidth characters times the width of "0", plus 4; for example, 10 × 7 + 4 = 74.
int TwwDBGrid::ColumnWidth(int index) const {
    if (index < 0 || index >= ColumnCount()) return 0;
    auto it = FWidths.find(FColumns[size_t(index)].Field->FieldName());
    if (it != FWidths.end()) return it->second;
    auto* self = const_cast<TwwDBGrid*>(this);
    self->Canvas()->Font()->Assign(Font());
    return FColumns[size_t(index)].Field->DisplayWidth() * self->Canvas()->TextWidth("0") + 4;
}

void TwwDBGrid::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= ColumnCount()) return;
    // Negative widths are stored as 0.
    FWidths[FColumns[size_t(index)].Field->FieldName()] = std::max(0, width);
    SetColWidths(ColOfColumn(index), ColumnWidth(index));
}

// Skipped while loading; Loaded calls it once the properties are read. Old combos drop their free
// notification before FColumns is cleared.
void TwwDBGrid::LayoutChanged() {
    if (IsLoading()) return;
    for (auto& c : FColumns)
        if (c.Combo) c.Combo->RemoveFreeNotification(this);
    FColumns.clear();
    // An inactive link gives no columns.
    TDataSet* ds = FDataLink->Active() ? DataSet() : nullptr;
    auto* ww = dynamic_cast<TwwClientDataSet*>(ds);
    if (ds)
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField* f = ds->Fields(i);
            if (!f->Visible()) continue;
            TwwGridColumn col;
            col.Field = f;
            std::string type, params;
            // The parameters split at every semicolon and keep empty parts. For example, "Y;N"
            // gives {"Y","N"} and "" gives {""}.
            if (ww && ww->FieldControlType(f->FieldName(), type, params)) {
                std::vector<std::string> parts;
                size_t at = 0;
                while (true) {
                    size_t p = params.find(';', at);
                    parts.push_back(params.substr(at, p == std::string::npos ? p : p - at));
                    if (p == std::string::npos) break;
                    at = p + 1;
                }
                if (rtl::SameText(rtl::Trim(type), "CheckBox")) {
                    col.Kind = TwwColumnKind::ckCheckBox;
                    // Missing parts fall back to "True" and "False".
                    col.CheckedValue = parts.size() > 0 ? parts[0] : "True";
                    col.UncheckedValue = parts.size() > 1 ? parts[1] : "False";
                } else if (!parts.empty() && Owner()) {
                    // The control type names an editor on the form; other kinds edit as text.
                    auto* combo =
                        dynamic_cast<TwwDBComboBox*>(Owner()->FindComponent(rtl::Trim(parts[0])));
                    if (combo) {
                        col.Kind = TwwColumnKind::ckCombo;
                        col.Combo = combo;
                        // When the combo is destroyed, Notification is called and turns the column
                        // back into text.
                        combo->FreeNotification(this);
                    }
                }
            }
            FColumns.push_back(col);
        }
    // Grid columns are the indicator, if shown, followed by one per field. With no fields, one
    // empty column 64 pixels wide remains.
    const int ind = IndicatorOffset();
    const int cols = ind + std::max(1, ColumnCount());
    // Fixed columns are set to 0 before the count changes. Afterwards, the fixed data columns are
    // capped so at least one column scrolls; for example, FFixedDataCols 3 with 2 fields fixes 1,
    // plus the indicator.
    TCustomGrid::SetFixedCols(0);
    SetColCount(cols);
    SetColWidths(0, ind ? IndicatorWidth : ColumnWidth(0));
    for (int i = 0; i < ColumnCount(); ++i)
        SetColWidths(ColOfColumn(i), ColumnWidth(i));
    if (ColumnCount() == 0) SetColWidths(ind, 64);
    TCustomGrid::SetFixedCols(ind + std::min(FFixedDataCols, std::max(0, ColumnCount() - 1)));
    UpdateRowCount();
    // An editor on a cell that can no longer be edited is closed.
    if (EditorMode() && !CanEditShow()) TCustomGrid::SetEditorMode(false);
    Invalidate();
}

// FWindowRows is how many data rows fit below the title. For example, height 200, title 17 plus a
// 1-pixel line, and rows of 17 plus 1 give (200 - 18) / 18 = 10. At least one row is always
// counted.
void TwwDBGrid::UpdateRowCount() {
    if (IsLoading()) return;
    const bool titles = FOptions.Contains(TwwDBGridOption::dgTitles);
    const bool lines = FOptions.Contains(TwwDBGridOption::dgRowLines);
    const int lw = lines ? GridLineWidth() : 0;
    const int rh = RowHeight();
    const int th = titles ? TitleHeight() : 0;
    const int avail = GridHeight() - (titles ? th + lw : 0) - FReservedBottom;
    FWindowRows = std::max(1, avail / std::max(1, rh + lw));
    // Keeps a non-fixed row beside any title row before the fixed rows are set; SyncCurrent then
    // sets the real count.
    if (FixedRows() > 0 && !titles) TCustomGrid::SetFixedRows(0);
    SetRowCount(std::max(RowCount(), (titles ? 1 : 0) + 1));
    SetDefaultRowHeight(rh);
    if (titles) {
        TCustomGrid::SetFixedRows(1);
        SetRowHeights(0, th);
    }
    SyncCurrent();
}

// Maps a grid row to a record index in display order; for example, row 1 below a title with
// FFirstRecord 5 is record 5. Title rows, rows past the grid and rows past the last record give
// -1.
int TwwDBGrid::RecordOfRow(int gridRow) const {
    if (!FDataLink->Active() || gridRow < TitleRowCount() || gridRow >= RowCount()) return -1;
    const int index = FFirstRecord + gridRow - TitleRowCount();
    return index < DataSet()->DisplayRecordCount() ? index : -1;
}

// Grid row of the record SyncCurrent last saw as current, or -1 when it is outside the window.
int TwwDBGrid::ActiveRow() const {
    if (!FDataLink->Active()) return -1;
    const int cur = FActiveRecord;
    if (cur < 0 || cur < FFirstRecord || cur >= FFirstRecord + DataRowCount()) return -1;
    return TitleRowCount() + cur - FFirstRecord;
}

// RecNo 1 is index 0. The window scrolls only as far as needed to show the current record: with 10
// rows and FFirstRecord 0, index 12 gives FFirstRecord 3. The clamp pulls back a window past the
// end: 12 records with FFirstRecord 5 become 2.
void TwwDBGrid::SyncCurrent() {
    if (IsLoading() || Disabled()) return;
    const int rows = FWindowRows;
    int cur = -1, count = 0;
    if (FDataLink->Active()) {
        cur = DataSet()->RecNo() - 1;
        count = DataSet()->DisplayRecordCount();
    }
    if (cur < 0) {
        FFirstRecord = 0;
    } else {
        if (cur < FFirstRecord) FFirstRecord = cur;
        if (cur >= FFirstRecord + rows) FFirstRecord = cur - rows + 1;
    }
    // The window stays filled when records go away at its end.
    FFirstRecord = std::max(0, std::min(FFirstRecord, count - rows));
    FActiveRecord = cur;
    // As many data rows as the window holds records (one, empty, for no records).
    const int row = TitleRowCount() + std::max(0, cur - FFirstRecord);
    // FSyncing makes SelectCell and SetEditText ignore the grid's own moves here. It is reset even
    // when the move throws.
    FSyncing = true;
    try {
        // For example, 12 records, FFirstRecord 2 and 10 rows that fit give 10 data rows; 0
        // records gives one empty row.
        SetRowCount(TitleRowCount() + std::clamp(count - FFirstRecord, 1, rows));
        if (row != Row()) MoveCurrent(Col(), row, true);
    } catch (...) {
        FSyncing = false;
        throw;
    }
    FSyncing = false;
}

// A newly opened or closed dataset starts at the top with no pending editor text.
void TwwDBGrid::LinkActive() {
    FFirstRecord = 0;
    FEditModified = false;
    if (EditorMode()) TCustomGrid::SetEditorMode(false);
    LayoutChanged();
}

// Rebuilds the layout only when the visible fields differ from FColumns in identity or order;
// otherwise it resyncs the window and the editor.
void TwwDBGrid::DataChanged() {
    // The fields may have changed with the data (fields made visible or hidden).
    bool same = FDataLink->Active();
    if (same) {
        TDataSet* ds = DataSet();
        size_t n = 0;
        for (int i = 0; i < ds->FieldCount() && same; ++i)
            if (ds->Fields(i)->Visible())
                same = n < FColumns.size() && FColumns[n++].Field == ds->Fields(i);
        // Also catches FColumns having more entries than there are visible fields.
        same = same && n == FColumns.size();
    }
    if (!same) {
        LayoutChanged();
        return;
    }
    SyncCurrent();
    RefreshEditor();
    Invalidate();
}

void TwwDBGrid::Scrolled() {
    SyncCurrent();
    RefreshEditor();
    Invalidate();
}

// Leaving edit or insert state clears the pending-text flag.
void TwwDBGrid::EditingChanged() {
    if (!FDataLink->Editing()) FEditModified = false;
    Invalidate();
}

// Reached from the data link and from CommitEditor. A combo column turns the typed name back into
// its code; text matching no name is stored as typed.
void TwwDBGrid::UpdateData() {
    // Text typed into an editor that was hidden since still counts, as the VCL keeps it.
    if (!FEditModified) return;
    TField* f = SelectedField();
    if (!f) return;
    const TwwGridColumn& c = FColumns[size_t(SelectedIndex())];
    std::string text = EditorText();
    if (c.Kind == TwwColumnKind::ckCombo && c.Combo) text = c.Combo->CodeOfName(text);
    f->SetText(text); // bad text raises the field's error; the editor keeps it
    // Only reached when SetText did not throw, so failed text stays pending.
    FEditModified = false;
}

// Data column under Col, clamped so a cursor on the indicator reports column 0. It is -1 only when
// there are no columns.
int TwwDBGrid::SelectedIndex() const {
    if (FColumns.empty()) return -1;
    return std::clamp(Col() - IndicatorOffset(), 0, ColumnCount() - 1);
}

void TwwDBGrid::SetSelectedIndex(int index) {
    if (index < 0 || index >= ColumnCount()) return;
    MoveColumn(index);
}

TField* TwwDBGrid::SelectedField() const {
    int i = SelectedIndex();
    return i < 0 ? nullptr : FColumns[size_t(i)].Field;
}

// The combo that edits the selected column, or null for text and check-box columns.
TwwDBComboBox* TwwDBGrid::InplaceCombo() const {
    int i = SelectedIndex();
    return i < 0 || FColumns[size_t(i)].Kind != TwwColumnKind::ckCombo ? nullptr
                                                                       : FColumns[size_t(i)].Combo;
}

// A column is editable when the grid, the link, the field and any combo all allow it. Then an edit
// or insert in progress is enough; otherwise the data source must AutoEdit.
bool TwwDBGrid::CanModifyColumn(int index) const {
    if (index < 0 || index >= ColumnCount() || FReadOnly) return false;
    if (!FOptions.Contains(TwwDBGridOption::dgEditing) || !FDataLink->Active()) return false;
    const TwwGridColumn& c = FColumns[size_t(index)];
    if (!c.Field->CanModify() || FDataLink->ReadOnly) return false;
    if (c.Kind == TwwColumnKind::ckCombo && c.Combo && c.Combo->ReadOnly()) return false;
    TDataSet* ds = DataSet();
    if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert) return true;
    return DataSource()->AutoEdit();
}

// Row select blocks cell editing, and check-box columns toggle instead of opening an editor.
bool TwwDBGrid::CanEditCell() const {
    if (FOptions.Contains(TwwDBGridOption::dgRowSelect)) return false;
    const int i = SelectedIndex();
    if (!CanModifyColumn(i) || FColumns[size_t(i)].Kind == TwwColumnKind::ckCheckBox) return false;
    // An empty dataset takes a typed value as a new record, when inserting is allowed.
    return !DataSet()->IsEmpty() || DataSet()->State() == TDataSetState::dsInsert || CanInsert();
}

// Only data cells in data rows take an editor.
bool TwwDBGrid::CanEditShow() const {
    return Col() >= FixedColCount() && Row() >= TitleRowCount() && CanEditCell();
}

// Called when the editor fills; a combo column shows the name of the field's code.
std::string TwwDBGrid::GetEditText(int, int) {
    FEditModified = false; // the editor starts again from the field
    const int i = SelectedIndex();
    if (i < 0 || !FDataLink->Active() || DataSet()->IsEmpty()) return "";
    const TwwGridColumn& c = FColumns[size_t(i)];
    if (c.Kind == TwwColumnKind::ckCombo && c.Combo)
        return c.Combo->NameOfCode(c.Field->AsString());
    return c.Field->EditText();
}

// Called as the user types. The field is not written here: only the pending flag is set, for
// UpdateData. Calls during FSyncing are ignored, so refilling the editor starts no edit.
void TwwDBGrid::SetEditText(int, int, const std::string&) {
    if (FSyncing) return;
    try {
        // The first change puts the dataset into edit state (its events may refuse).
        if (!FDataLink->Edit()) return;
    } catch (const std::exception& e) {
        // The error is shown and the pending flag stays clear.
        Fail(e);
        return;
    }
    FEditModified = true;
    Invalidate();
}

// Returning false stops the base grid's own row move. The dataset scroll then reaches Scrolled,
// which moves the grid through SyncCurrent. Column moves are allowed except onto fixed columns.
bool TwwDBGrid::SelectCell(int col, int row) {
    if (FSyncing) return true;
    // Code that sets Row or Col: rows move the dataset, which then moves the grid.
    if (row != Row() && FDataLink->Active() && row >= TitleRowCount()) {
        MoveToRecord(RecordOfRow(row));
        return false;
    }
    return col >= FixedColCount();
}

void TwwDBGrid::CommitEditor() {
    if (FEditModified) UpdateData();
}

// Drops pending text and reloads the editor from the field.
void TwwDBGrid::CancelEditor() {
    FEditModified = false;
    RefreshEditor();
    Invalidate();
}

// Left alone while text is pending, so typed text survives data events. Otherwise the editor
// closes, and an always-shown editor reopens with the field's text. FSyncing keeps that reload
// from counting as typing.
void TwwDBGrid::RefreshEditor() {
    if (!EditorMode() || FEditModified) return;
    FSyncing = true;
    TCustomGrid::SetEditorMode(false);
    // An editor that always shows stays open and shows the field again.
    if (EditorMode()) UserEditText(CanEditShow() ? GetEditText(Col(), Row()) : std::string());
    FSyncing = false;
}

// Pending text is written first; if that throws, the editor stays open.
void TwwDBGrid::CloseEditor() {
    CommitEditor();
    FSyncing = true;
    TCustomGrid::SetEditorMode(false);
    FSyncing = false;
}

bool TwwDBGrid::CanInsert() const {
    return FDataLink->Active() && DataSet()->CanModify() && !FReadOnly && !FDataLink->ReadOnly &&
           FOptions.Contains(TwwDBGridOption::dgEditing) &&
           FKeyOptions.Contains(TwwDBGridKeyOption::dgAllowInsert);
}

// Fires OnColExit before the move and OnColEnter after it. A target inside the fixed data columns
// is raised to the first scrolling one; for example, with 2 fixed columns, index 0 becomes 2.
// Moving to the current column fires nothing.
void TwwDBGrid::MoveColumn(int column) {
    // Fixed data columns stay in view but take no cursor.
    column = std::max(column, std::min(FFixedDataCols, ColumnCount() - 1));
    if (column < 0 || column >= ColumnCount()) return;
    const int col = ColOfColumn(column);
    if (col == Col()) return;
    // Pending text goes to the old column's field before the cursor leaves it.
    CommitEditor();
    FOnColExit(this);
    FSyncing = true;
    try {
        MoveCurrent(col, Row(), true);
    } catch (...) {
        FSyncing = false;
        throw;
    }
    FSyncing = false;
    FOnColEnter(this);
}

// Moves the dataset, which then scrolls the grid. For example, with an untouched insert at index 3
// and a click on index 6, CheckBrowseMode drops the new record and the target becomes 5.
void TwwDBGrid::MoveToRecord(int index) {
    if (!FDataLink->Active() || index < 0) return;
    CommitEditor();
    TDataSet* ds = DataSet();
    const int at = ds->RecNo() - 1;
    const int before = ds->DisplayRecordCount();
    ds->CheckBrowseMode();
    // An untouched inserted record went away: the records after it moved up.
    if (ds->DisplayRecordCount() < before && index > at) --index;
    if (index != ds->RecNo() - 1) ds->MoveBy(index - (ds->RecNo() - 1));
}

void TwwDBGrid::MoveRecord(int distance) {
    if (!FDataLink->Active() || distance == 0) return;
    CommitEditor();
    DataSet()->MoveBy(distance);
}

// Flips between the two values; any other value, including empty, becomes CheckedValue.
void TwwDBGrid::ToggleCheckBox() {
    const int i = SelectedIndex();
    if (i < 0 || FColumns[size_t(i)].Kind != TwwColumnKind::ckCheckBox || !CanModifyColumn(i) ||
        DataSet()->IsEmpty())
        return;
    const TwwGridColumn& c = FColumns[size_t(i)];
    if (!FDataLink->Edit()) return;
    c.Field->SetAsString(c.Field->AsString() == c.CheckedValue ? c.UncheckedValue : c.CheckedValue);
    Invalidate();
}

// Hides only the combos that sit inside this grid.
void TwwDBGrid::HideControls() {
    for (auto& c : FColumns)
        if (c.Combo && c.Combo->Visible() && c.Combo->Parent() == this) c.Combo->SetVisible(false);
}

void TwwDBGrid::Fail(const std::exception& e) {
    Interaction().ShowException(e);
}

// A handled key is set to 0 after the switch. Keys the grid does not take return unchanged, for
// the editor or other handlers. Dataset errors are shown, not thrown.
void TwwDBGrid::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (key == 0 || !FDataLink->Active() || Disabled()) return;
    const bool ctrl = shift.Contains(TShiftStateItem::ssCtrl);
    const bool shifted = shift.Contains(TShiftStateItem::ssShift);
    TDataSet* ds = DataSet();
    const int column = SelectedIndex();
    try {
        switch (key) {
        case VK_UP:
            // Up from an untouched appended last record cancels it, so the blank row goes away.
            if (ds->State() == TDataSetState::dsInsert && !ds->Modified() && !FEditModified &&
                ds->RecNo() == ds->DisplayRecordCount()) {
                CancelEditor();
                ds->Cancel(); // leaving an untouched appended record drops it
            } else {
                MoveRecord(-1);
            }
            break;
        case VK_DOWN:
            if (ds->State() == TDataSetState::dsInsert && !ds->Modified() && !FEditModified &&
                ds->RecNo() == ds->DisplayRecordCount())
                break; // an untouched new record at the end: nothing more to append
            // Down on the last record, or in an empty dataset, appends a record when inserting is
            // allowed.
            if ((ds->IsEmpty() || ds->RecNo() == ds->DisplayRecordCount()) && CanInsert()) {
                CommitEditor();
                ds->Append();
            } else {
                MoveRecord(1);
            }
            break;
        // Pages move by the number of data rows in the window.
        case VK_PRIOR:
            MoveRecord(-DataRowCount());
            break;
        case VK_NEXT:
            MoveRecord(DataRowCount());
            break;
        case VK_HOME:
            if (ctrl) {
                CommitEditor();
                ds->First();
            } else if (!EditorMode()) {
                MoveColumn(0);
            } else {
                return;
            }
            break;
        case VK_END:
            if (ctrl) {
                CommitEditor();
                ds->Last();
            } else if (!EditorMode()) {
                MoveColumn(ColumnCount() - 1);
            } else {
                return;
            }
            break;
        case VK_LEFT:
            if (EditorMode()) return; // they move in the text
            MoveColumn(column - 1);
            break;
        case VK_RIGHT:
            if (EditorMode()) return;
            MoveColumn(column + 1);
            break;
        case VK_TAB:
            // With dgTabs off or Ctrl held, Tab is left for focus moves.
            if (!FOptions.Contains(TwwDBGridOption::dgTabs) || ctrl) return;
            if (!shifted) {
                if (column < ColumnCount() - 1) {
                    MoveColumn(column + 1);
                } else if (ds->RecNo() < ds->DisplayRecordCount()) {
                    MoveRecord(1);
                    MoveColumn(0);
                } else {
                    return; // the last cell passes the focus on
                }
            } else {
                if (column > 0) {
                    MoveColumn(column - 1);
                } else if (ds->RecNo() > 1) {
                    MoveRecord(-1);
                    MoveColumn(ColumnCount() - 1);
                } else {
                    return;
                }
            }
            break;
        case VK_F2:
            if (EditorMode())
                CloseEditor();
            else
                ShowEditor();
            break;
        case VK_INSERT:
            if (!CanInsert()) return;
            CommitEditor();
            ds->Insert();
            break;
        case VK_DELETE:
            // Deleting needs Ctrl+Delete; a plain Delete is left for the editor.
            if (!ctrl || !FKeyOptions.Contains(TwwDBGridKeyOption::dgAllowDelete) ||
                !ds->CanModify() || FReadOnly || ds->IsEmpty())
                return;
            // Declining the confirmation still consumes the key.
            if (FOptions.Contains(TwwDBGridOption::dgConfirmDelete) &&
                MessageDlg("Delete record?", TMsgDlgType::mtConfirmation,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
                break;
            // Pending text is dropped, not written, before the delete.
            CancelEditor();
            ds->Delete();
            break;
        default:
            return;
        }
    } catch (const std::exception& e) {
        Fail(e);
    }
    key = 0;
}

// Space toggles a check-box column. Enter closes or opens the editor. Escape with pending editor
// text drops only that text; otherwise it also cancels an edit or insert. Other printable
// characters open the editor on themselves.
void TwwDBGrid::KeyPress(char32_t& key) {
    TWinControl::KeyPress(key);
    if (key == 0 || !FDataLink->Active() || Disabled()) return;
    const int column = SelectedIndex();
    try {
        if (key == U' ' && column >= 0 &&
            FColumns[size_t(column)].Kind == TwwColumnKind::ckCheckBox) {
            ToggleCheckBox();
            key = 0;
        } else if (key == U'\r') {
            if (EditorMode()) {
                CloseEditor();
            } else if (!FKeyOptions.Contains(TwwDBGridKeyOption::dgEnterToTab)) {
                ShowEditor();
            }
            // With dgEnterToTab, Enter never opens the editor and moves on like Tab, but it does
            // not wrap past the last record.
            if (FKeyOptions.Contains(TwwDBGridKeyOption::dgEnterToTab)) {
                if (column < ColumnCount() - 1)
                    MoveColumn(column + 1);
                else if (DataSet()->RecNo() < DataSet()->DisplayRecordCount()) {
                    MoveRecord(1);
                    MoveColumn(0);
                }
            }
            key = 0;
        } else if (key == 27) {
            if (EditorMode() && FEditModified) {
                CancelEditor();
            } else {
                CancelEditor();
                if (DataSet()->State() != TDataSetState::dsBrowse) DataSet()->Cancel();
            }
            key = 0;
        } else if (key >= 32 && !EditorMode() && CanEditShow()) {
            // A typed character opens the editor on it, replacing the text.
            if (DataSet()->IsEmpty() && DataSet()->State() == TDataSetState::dsBrowse)
                DataSet()->Append();
            // The Append above still happens for a combo column; the key is left for the combo.
            if (InplaceCombo()) return; // the combo takes its own keys
            ShowEditor();
            std::string s;
            rtl::AppendUtf8(s, key);
            UserEditText(s);
            key = 0;
        }
    } catch (const std::exception& e) {
        Fail(e);
        key = 0;
    }
}

// A left click near a title's right edge starts resizing that column. Elsewhere in the title, it
// raises OnTitleButtonClick when TitleButtons is on. In a data row, it moves to the record, then
// the column, and toggles a check box or, on a double click, opens the editor.
void TwwDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft || !FDataLink->Active() || Disabled()) return;
    const TGridCoord c = MouseCoord(x, y);
    if (c.X < 0 || c.Y < 0) return;
    const int column = c.X >= IndicatorOffset() ? ColumnOfCol(c.X) : -1;
    try {
        if (c.Y < TitleRowCount()) {
            // On the line after a title: the column's width follows the mouse until released.
            if (FOptions.Contains(TwwDBGridOption::dgColumnResize))
                for (int col = IndicatorOffset(); col < ColCount(); ++col) {
                    // Catches clicks within 2 pixels of the edge; for example, an edge at 100
                    // catches x from 98 to 102.
                    const TRect r = CellRect(col, 0);
                    if (r.IsEmpty() || std::abs(x - r.Right) > 2 ||
                        ColumnOfCol(col) >= ColumnCount())
                        continue;
                    // MouseMove resizes while FSizing is 0 or more; MouseUp sets it back to -1.
                    FSizing = ColumnOfCol(col);
                    FSizingX = x;
                    FSizingWidth = ColumnWidth(FSizing);
                    return;
                }
            if (FTitleButtons && column >= 0 && column < ColumnCount())
                FOnTitleButtonClick(this, FColumns[size_t(column)].Field->FieldName());
            return;
        }
        if (RecordOfRow(c.Y) < 0) return; // below the last record
        if (c.Y != Row()) MoveToRecord(RecordOfRow(c.Y));
        if (column < 0 || column >= ColumnCount()) return;
        MoveColumn(column);
        if (FColumns[size_t(column)].Kind == TwwColumnKind::ckCheckBox)
            ToggleCheckBox();
        else if (shift.Contains(TShiftStateItem::ssDouble))
            ShowEditor();
    } catch (const std::exception& e) {
        Fail(e);
    }
}

void TwwDBGrid::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    // The width follows the drag from its start and never drops below 4. For example, width 74 at
    // x 100 with the mouse at 90 gives 64.
    if (FSizing >= 0 && FSizing < ColumnCount())
        SetColumnWidth(FSizing, std::max(4, FSizingWidth + x - FSizingX));
}

void TwwDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    FSizing = -1;
}

void TwwDBGrid::DoExit() {
    // Leaving the grid: the editor's text goes to the field, an untouched new record goes away.
    try {
        CommitEditor();
        TDataSet* ds = DataSet();
        if (FOptions.Contains(TwwDBGridOption::dgCancelOnExit) && FDataLink->Active() &&
            ds->State() == TDataSetState::dsInsert && !ds->Modified())
            ds->Cancel();
    } catch (const std::exception& e) {
        Fail(e);
    }
    // The base exit runs even when committing failed.
    TCustomGrid::DoExit();
}

// Rows are recounted only on a size change, not on a move.
void TwwDBGrid::SetBounds(int left, int top, int width, int height) {
    const bool sized = width != Width() || height != Height();
    TCustomGrid::SetBounds(left, top, width, height);
    if (sized) UpdateRowCount();
}

// Font changes alter row heights and column widths.
void TwwDBGrid::FontChanged() {
    TCustomGrid::FontChanged();
    LayoutChanged();
}

void TwwDBGrid::Loaded() {
    TCustomGrid::Loaded();
    LayoutChanged();
}

// When a combo a column uses is destroyed, that column falls back to plain text and drops the
// pointer.
void TwwDBGrid::Notification(TComponent* component, TOperation operation) {
    TCustomGrid::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    bool used = false;
    for (auto& c : FColumns)
        if (c.Combo == component) {
            c.Combo = nullptr;
            c.Kind = TwwColumnKind::ckText;
            used = true;
        }
    if (used) Invalidate();
}

// ---- Painting ------------------------------------------------------------------------------

std::string TwwDBGrid::CellText(const TwwGridColumn& column, int record) const {
    // Combo columns look up the name of the TextOf(record, false) value; other columns show
    // TextOf(record, true).
    std::string text = column.Field->TextOf(record, true);
    if (column.Kind == TwwColumnKind::ckCombo && column.Combo)
        return column.Combo->NameOfCode(column.Field->TextOf(record, false));
    return text;
}

void TwwDBGrid::CalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font,
                               TBrush* brush) {
    // A read-only field's cells are told apart from the editable ones by their grey text
    // (docs/look.md); the colour event may still decide otherwise.
    if (!highlight && field && field->ReadOnly()) font->SetColor(clGrayText);
    // The event runs last, so it can override both the grey and the highlight colours.
    FOnCalcCellColors(this, field, state, highlight, font, brush);
}

// Fills with TitleColor and, with Ctl3D, a light top and left edge and a dark bottom and right
// edge. A column with no field gets only the face.
void TwwDBGrid::DrawTitleCell(const TRect& rect, int column, TGridDrawState) {
    TCanvas* cv = Canvas();
    cv->Brush()->SetColor(TColor(uint32_t(FTitleColor)));
    cv->FillRect(rect);
    if (Ctl3D()) {
        // The raised face of a heading.
        cv->Brush()->SetColor(clBtnHighlight);
        cv->FillRect({rect.Left, rect.Top, rect.Right, rect.Top + 1});
        cv->FillRect({rect.Left, rect.Top, rect.Left + 1, rect.Bottom});
        cv->Brush()->SetColor(clBtnShadow);
        cv->FillRect({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom});
        cv->FillRect({rect.Right - 1, rect.Top, rect.Right, rect.Bottom});
    }
    if (column < 0 || column >= ColumnCount()) return;
    cv->Font()->Assign(FTitleFont.get());
    TRect r{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
    // More than one title line wraps the label; a single line stays unbroken.
    unsigned flags = DT_NOPREFIX | (FTitleLines > 1 ? DT_WORDBREAK : DT_SINGLELINE);
    if (FTitleAlignment == TAlignment::taCenter) flags |= DT_CENTER;
    if (FTitleAlignment == TAlignment::taRightJustify) flags |= DT_RIGHT;
    cv->Brush()->SetStyle(TBrushStyle::bsClear);
    DrawTextRect(*cv, FColumns[size_t(column)].Field->DisplayLabel(), r, flags);
    cv->Brush()->SetStyle(TBrushStyle::bsSolid);
}

// The current record's selected cell shows the open editor's text, so typed but unwritten text
// stays visible. Other cells show the stored value. Numeric text is right-aligned but never starts
// left of the 2-pixel margin.
void TwwDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState) {
    TCanvas* cv = Canvas();
    cv->FillRect(rect);
    const int column = SelectedIndex();
    std::string text;
    if (EditorMode() && FPaintRecord == DataSet()->RecNo() - 1 && column >= 0 &&
        FColumns[size_t(column)].Field == field)
        text = EditorText();
    else
        for (const auto& c : FColumns)
            if (c.Field == field) text = CellText(c, FPaintRecord);
    if (text.empty()) return;
    int x = rect.Left + 2;
    if (IsNumeric(field)) x = std::max(rect.Left + 2, rect.Right - 2 - cv->TextWidth(text));
    cv->Brush()->SetStyle(TBrushStyle::bsClear);
    cv->TextRect(rect, x, rect.Top + 2, text);
    cv->Brush()->SetStyle(TBrushStyle::bsSolid);
}

void TwwDBGrid::DrawCheckBoxCell(const TRect& rect, TField*, TCheckBoxState checkState,
                                 TGridDrawState) {
    TCanvas* cv = Canvas();
    cv->FillRect(rect);
    // A 13-pixel box centred in the cell; a cell 24 wide puts it 5 pixels in.
    const int size = 13;
    const int x = rect.Left + (rect.Width() - size) / 2;
    const int y = rect.Top + (rect.Height() - size) / 2;
    const TColor brush = cv->Brush()->GetColor();
    cv->Brush()->SetColor(checkState == TCheckBoxState::cbGrayed ? clBtnFace : clWindow);
    cv->FillRect({x, y, x + size, y + size});
    cv->Brush()->SetColor(clBtnShadow);
    cv->FrameRect({x, y, x + size, y + size});
    // Grayed draws the same tick in grey.
    if (checkState != TCheckBoxState::cbUnchecked) {
        // A tick of three pixel-wide strokes.
        const TColor ink = checkState == TCheckBoxState::cbGrayed ? clGrayText : clWindowText;
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k)
                cv->SetPixel(x + 3 + k, y + 5 + k + i, ink);
            for (int k = 0; k < 5; ++k)
                cv->SetPixel(x + 6 + k, y + 7 - k + i, ink);
        }
    }
    cv->Brush()->SetColor(brush);
}

// Marks only the active record's row: a plus while inserting, an I-beam while editing, and a
// triangle otherwise.
void TwwDBGrid::DrawIndicatorCell(const TRect& rect, int gridRow) {
    TCanvas* cv = Canvas();
    cv->Brush()->SetColor(TColor(uint32_t(FTitleColor)));
    cv->FillRect(rect);
    if (gridRow != ActiveRow() || gridRow < TitleRowCount()) return;
    const int cx = rect.Left + rect.Width() / 2, cy = rect.Top + rect.Height() / 2;
    cv->Brush()->SetColor(clBlack);
    cv->Pen()->SetColor(clBlack);
    switch (DataSet()->State()) {
    case TDataSetState::dsInsert:
        cv->FillRect({cx - 3, cy - 1, cx + 4, cy + 2});
        cv->FillRect({cx - 1, cy - 3, cx + 2, cy + 4});
        break;
    case TDataSetState::dsEdit:
        cv->FillRect({cx, cy - 4, cx + 1, cy + 5});
        cv->FillRect({cx - 2, cy - 4, cx + 3, cy - 3});
        cv->FillRect({cx - 2, cy + 4, cx + 3, cy + 5});
        break;
    default:
        cv->Polygon({{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}});
        break;
    }
}

// Fixed columns, plus the scrolling columns from LeftCol up to the first with no rectangle. Row 0
// supplies only the x extents.
std::vector<TwwDBGrid::TVisibleCol> TwwDBGrid::VisibleCols() const {
    std::vector<TVisibleCol> cols;
    const int fixedCols = FixedColCount();
    for (int c = 0; c < ColCount(); ++c) {
        if (c >= fixedCols && c < LeftCol()) continue;
        const TRect r = CellRect(c, 0);
        if (r.IsEmpty()) {
            if (c >= fixedCols) break;
            continue;
        }
        cols.push_back({c, r});
    }
    return cols;
}

// Draws row by row down to the first row with no record or off screen, then draws the lines on
// top. FPaintRecord tells DrawDataCell which record is being drawn and is set back to -1
// afterwards.
void TwwDBGrid::Paint() {
    if (Disabled()) return; // the last picture stays until the controls are enabled again
    TCanvas* cv = Canvas();
    cv->Brush()->SetStyle(TBrushStyle::bsSolid);
    cv->Brush()->SetColor(TColor(uint32_t(Color())));
    cv->FillRect({0, 0, Width(), Height()});
    const int fixedCols = FixedColCount(), titles = TitleRowCount();
    const int ind = IndicatorOffset();
    const int lw = GridLineWidth();
    const bool colLines = FOptions.Contains(TwwDBGridOption::dgColLines) && lw > 0;
    const bool rowLines = FOptions.Contains(TwwDBGridOption::dgRowLines) && lw > 0;
    const bool rowSelect = FOptions.Contains(TwwDBGridOption::dgRowSelect);
    const bool focused = Focused();
    const bool showSel = focused || FOptions.Contains(TwwDBGridOption::dgAlwaysShowSelection);
    const int active = ActiveRow();

    const std::vector<TVisibleCol> cols = VisibleCols();
    int bottom = 0;
    for (int row = 0; row < RowCount(); ++row) {
        const int record = RecordOfRow(row);
        if (row >= titles && record < 0) break;
        // The row's top and bottom from a column on screen: after scrolling sideways the
        // first scrolling column is off to the left and has no rectangle.
        const TRect rowRect = CellRect(cols.empty() ? 0 : cols.front().Col, row);
        if (rowRect.IsEmpty()) break;
        FPaintRecord = record;
        for (const auto& [c, colRect] : cols) {
            const TRect rect{colRect.Left, rowRect.Top, colRect.Right, rowRect.Bottom};
            const int column = c >= ind ? ColumnOfCol(c) : -1;
            TGridDrawState state;
            const bool fixed = row < titles || c < fixedCols;
            if (fixed) state.Include(TGridDrawStateItem::gdFixed);
            const bool currentRow = row == active;
            const bool currentCell = currentRow && c == Col();
            if (currentCell && focused) state.Include(TGridDrawStateItem::gdFocused);
            if (!fixed && currentRow && (currentCell || rowSelect))
                state.Include(TGridDrawStateItem::gdSelected);
            cv->Pen()->SetColor(clBlack);
            if (row < titles) {
                if (c < ind)
                    DrawIndicatorCell(rect, row);
                else
                    DrawTitleCell(rect, column, state);
            } else if (c < ind) {
                DrawIndicatorCell(rect, row);
            } else if (column >= 0 && column < ColumnCount()) {
                const TwwGridColumn& col = FColumns[size_t(column)];
                // The current cell with an open editor is not highlighted.
                const bool highlight = state.Contains(TGridDrawStateItem::gdSelected) && showSel &&
                                       !(currentCell && EditorMode());
                cv->Font()->Assign(Font());
                cv->Brush()->SetStyle(TBrushStyle::bsSolid);
                if (highlight) {
                    cv->Brush()->SetColor(clHighlight);
                    cv->Font()->SetColor(clHighlightText);
                } else {
                    // Fixed data columns take the title colour.
                    cv->Brush()->SetColor(TColor(uint32_t(c < fixedCols ? FTitleColor : Color())));
                }
                CalcCellColors(col.Field, state, highlight, cv->Font(), cv->Brush());
                if (col.Kind == TwwColumnKind::ckCheckBox) {
                    const std::string v = col.Field->TextOf(record, false);
                    // A value matching neither CheckedValue nor UncheckedValue, and not empty,
                    // shows grayed.
                    TCheckBoxState cs = v == col.CheckedValue ? TCheckBoxState::cbChecked
                                        : (v == col.UncheckedValue || v.empty())
                                            ? TCheckBoxState::cbUnchecked
                                            : TCheckBoxState::cbGrayed;
                    DrawCheckBoxCell(rect, col.Field, cs, state);
                } else {
                    DrawDataCell(rect, col.Field, state);
                }
                if (currentCell && focused && !rowSelect && !EditorMode()) cv->DrawFocusRect(rect);
            } else {
                cv->Brush()->SetColor(TColor(uint32_t(Color())));
                cv->FillRect(rect);
            }
        }
        // Ends after the last drawn row and its line, so column lines stop there.
        bottom = rowRect.Bottom + (rowLines ? lw : 0);
    }
    FPaintRecord = -1;
    cv->Brush()->SetStyle(TBrushStyle::bsSolid);
    // Lines after each cell: black along the fixed cells, silver between the data cells.
    const int right = cols.empty() ? 0 : std::min(GridWidth(), cols.back().Rect.Right + lw);
    if (colLines)
        for (const auto& [c, r] : cols) {
            cv->Brush()->SetColor(c < fixedCols ? clBlack : clSilver);
            cv->FillRect({r.Right, 0, r.Right + lw, std::min(bottom, GridHeight())});
        }
    if (rowLines)
        for (int row = 0; row < RowCount(); ++row) {
            if (row >= titles && RecordOfRow(row) < 0) break;
            const TRect r = CellRect(cols.empty() ? 0 : cols.front().Col, row);
            if (r.IsEmpty()) break;
            cv->Brush()->SetColor(row < titles ? clBlack : clSilver);
            cv->FillRect({0, r.Bottom, right, r.Bottom + lw});
            // With the indicator, the line beneath each data row is drawn black across the
            // indicator.
            if (ind && row >= titles) {
                cv->Brush()->SetColor(clBlack);
                cv->FillRect({0, r.Bottom, cols.front().Rect.Right, r.Bottom + lw});
            }
        }
}

// ---- Registration --------------------------------------------------------------------------

} // namespace db
