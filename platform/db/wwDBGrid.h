// The grid package's data grid: one column per visible field of the data source's dataset,
// a title row, an optional indicator column, and in-place editors chosen by the dataset's
// control types (a check box for "CheckBox" fields, a mapped combo box named by the control
// type, a text editor for the rest).
//
// Rows are a window onto the dataset, as in the VCL's data grid: the grid has as many data
// rows as fit its client area (less the reserved bottom band), row i shows the record
// FirstRecord + i, and the current record is always one of them. Painting reads only those
// records (TField::TextOf), so the size of the dataset does not matter.
//
// Descendants change the look through the protected hooks: CalcCellColors before each cell,
// DrawDataCell / DrawCheckBoxCell / DrawTitleCell per cell, Paint for the whole picture, and
// MouseDown for clicks; PaintRecNo tells which record the cell being drawn belongs to.
#pragma once

#include "platform/db/DB.h"
#include "platform/vcl/Grids.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace db {

class TwwDBGrid;
class TwwDBComboBox;

enum class TwwDBGridOption : uint8_t {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect,
    dgWordWrap,
    dgPerfectRowFit,
    dgShowFooter,
    dgShowCellHint,
    dgTrailingEllipsis,
    dgDblClickColSizing,
    dgFixedResizable,
    dgFixedEditable,
    dgProportionalColResize,
    dgFixedProportionalResize,
    dgRowResize,
    dgHideBottomDataLine,
};
using TwwDBGridOptions = rtl::TSet<TwwDBGridOption>;
const rtl::TTypeInfo* wwDBGridOptionsTypeInfo();

// dgAllowInsert: Insert, and Down on the last record, append a record; dgAllowDelete:
// Ctrl+Delete deletes the current one; dgEnterToTab: Enter moves to the next column.
enum class TwwDBGridKeyOption : uint8_t { dgEnterToTab, dgAllowDelete, dgAllowInsert };
using TwwDBGridKeyOptions = rtl::TSet<TwwDBGridKeyOption>;
const rtl::TTypeInfo* wwDBGridKeyOptionsTypeInfo();

// Where the grid keeps its settings between runs; only Delimiter (between the parts of one
// column's entry) matters to this grid.
class TwwIniAttributes : public rtl::TPersistent {
    RTL_DECLARE_CLASS(TwwIniAttributes, rtl::TPersistent)
public:
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    bool SaveToRegistry() const { return FSaveToRegistry; }
    void SetSaveToRegistry(bool v) { FSaveToRegistry = v; }
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& v) { FFileName = v; }
    const std::string& SectionName() const { return FSectionName; }
    void SetSectionName(const std::string& v) { FSectionName = v; }
    const std::string& Delimiter() const { return FDelimiter; }
    void SetDelimiter(const std::string& v) { FDelimiter = v; }
    void Assign(const rtl::TPersistent* source) override;

private:
    bool FEnabled = false, FSaveToRegistry = false;
    std::string FFileName, FSectionName;
    std::string FDelimiter = ";;";
};

// Sender, field (null for the indicator), state, highlight, font and brush to change.
using TwwCalcCellColorsEvent = rtl::TEvent<TObject*, TField*, vcl::TGridDrawState,
                                           bool /*Highlight*/, vcl::TFont*, vcl::TBrush*>;
using TwwTitleButtonClickEvent = rtl::TEvent<TObject*, const std::string& /*AFieldName*/>;

// How a column edits, from the dataset's control type of its field.
enum class TwwColumnKind : uint8_t { ckText, ckCheckBox, ckCombo };

struct TwwGridColumn {
    TField* Field = nullptr;
    TwwColumnKind Kind = TwwColumnKind::ckText;
    std::string CheckedValue, UncheckedValue; // ckCheckBox
    TwwDBComboBox* Combo = nullptr;           // ckCombo
};

// The grid's link to its data source: tells the grid of every change (unless the dataset's
// controls are disabled, when the dataset says nothing).
class TwwGridDataLink : public TDataLink {
public:
    explicit TwwGridDataLink(TwwDBGrid& grid) : FGrid(grid) {}

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    TwwDBGrid& FGrid;
};

class TwwDBGrid : public vcl::TCustomGrid {
    RTL_DECLARE_CLASS(TwwDBGrid, vcl::TCustomGrid)
public:
    explicit TwwDBGrid(TComponent* owner);
    ~TwwDBGrid() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return FDataLink->DataSet(); }

    TwwDBGridOptions Options() const { return FOptions; }
    void SetOptions(TwwDBGridOptions v);
    TwwDBGridKeyOptions KeyOptions() const { return FKeyOptions; }
    void SetKeyOptions(TwwDBGridKeyOptions v) { FKeyOptions = v; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);

    vcl::TFont* TitleFont() const { return FTitleFont.get(); }
    void SetTitleFont(vcl::TFont* f);
    int TitleColor() const { return FTitleColor; }
    void SetTitleColor(int c);
    vcl::TAlignment TitleAlignment() const { return FTitleAlignment; }
    void SetTitleAlignment(vcl::TAlignment a);
    int TitleLines() const { return FTitleLines; }
    void SetTitleLines(int n);
    bool TitleButtons() const { return FTitleButtons; }
    void SetTitleButtons(bool v) { FTitleButtons = v; }
    // Data columns kept in view while scrolling sideways (the indicator not counted).
    int FixedCols() const { return FFixedDataCols; }
    void SetFixedCols(int n);
    // The scroll bars the view shows (vertical by default), along the right and bottom edges;
    // the cells keep clear of them.
    vcl::TScrollStyle ScrollBars() const override { return FScrollBars; }
    void SetScrollBars(vcl::TScrollStyle s) override;
    bool ShowHorzScrollBar() const;
    void SetShowHorzScrollBar(bool v);
    bool ShowVertScrollBar() const;
    void SetShowVertScrollBar(bool v);
    // Shown as ScrollBars says, whether the cells fit or not.
    int HorzScrollBarHeight() const override { return ShowHorzScrollBar() ? ScrollBarSize : 0; }
    int VertScrollBarWidth() const override { return ShowVertScrollBar() ? ScrollBarSize : 0; }
    TwwIniAttributes* IniAttributes() const { return FIniAttributes.get(); }
    void SetIniAttributes(TwwIniAttributes* v) { FIniAttributes->Assign(v); }
    bool UseTFields() const { return true; }
    void SetUseTFields(bool) {}

    // Columns: the dataset's visible fields in order.
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    const TwwGridColumn& Columns(int index) const { return FColumns.at(size_t(index)); }
    // The column of the current cell (0-based among the data columns); -1 without columns.
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    TField* SelectedField() const;
    // The width of a column in pixels: DisplayWidth characters of the grid font.
    int ColumnWidth(int index) const;
    void SetColumnWidth(int index, int width);

    // In-place editing. ShowEditor opens the editor on the current cell when editing is
    // allowed there; UserEditText is what the user typed; the field gets it when the editor
    // closes (or the record is left). Closing raises the field's error for bad text and keeps
    // the editor open.
    bool CanEditCell() const;
    // Writes the editor's text to the field (raising the field's error for bad text).
    void CommitEditor();
    // Commits and closes the editor.
    void CloseEditor();
    // Drops the editor's text and closes it (an editor that always shows shows the field).
    void CancelEditor();
    // The editor holds text the user changed and the field has not yet got.
    bool EditorModified() const { return FEditModified; }
    // Makes the record at index (0-based, as RecordOfRow) current, after the editor's text
    // went to the field; an untouched new record goes away first. The dataset's errors pass.
    void MoveToRecord(int index);
    // Toggles a check-box cell of the current record (click or space).
    void ToggleCheckBox();
    // The combo box editing the current column, or null.
    TwwDBComboBox* InplaceCombo() const;

    void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    // A press on the line after a title starts sizing that column (dgColumnResize); moves
    // size it, the release ends it.
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseClick() override {}
    void Paint() override;
    // With the grid's own view (editors over the cells) registered, the generic view of
    // self-drawn controls does not apply.
    bool SelfDrawn() const override { return !HasOwnView; }
    static inline bool HasOwnView = false;
    void SetBounds(int left, int top, int width, int height) override;

    // ---- What descendants (and views) read. ---------------------------------------------
    TwwGridDataLink* DataLink() const { return FDataLink.get(); }
    // Title rows (0 or 1) and fixed columns including the indicator.
    int TitleRowCount() const { return FixedRows(); }
    int FixedColCount() const { return vcl::TCustomGrid::FixedCols(); }
    int IndicatorOffset() const { return FIndicator ? 1 : 0; }
    // Data rows that fit the grid (the window onto the dataset). The grid's RowCount holds the
    // title rows and as many data rows as the window shows records (at least one).
    int DataRowCount() const { return FWindowRows; }
    // The record of a grid row (0-based index into the dataset's rows; -1 for none).
    int RecordOfRow(int gridRow) const;
    int FirstRecord() const { return FFirstRecord; }
    // The grid row of the current record (as the grid last heard of it); -1 without one.
    int ActiveRow() const;
    int ColumnOfCol(int gridCol) const { return gridCol - FixedColCount() + FFixedDataCols; }
    int ColOfColumn(int column) const { return column + IndicatorOffset(); }
    int ReservedBottomHeight() const { return FReservedBottom; }

protected:
    // Colours of a cell before it is drawn: the default look, then OnCalcCellColors.
    virtual void CalcCellColors(TField* field, vcl::TGridDrawState state, bool highlight,
                                vcl::TFont* font, vcl::TBrush* brush);
    virtual void DrawTitleCell(const vcl::TRect& rect, int column, vcl::TGridDrawState state);
    virtual void DrawDataCell(const vcl::TRect& rect, TField* field, vcl::TGridDrawState state);
    virtual void DrawCheckBoxCell(const vcl::TRect& rect, TField* field,
                                  vcl::TCheckBoxState checkState, vcl::TGridDrawState state);
    virtual void DrawIndicatorCell(const vcl::TRect& rect, int gridRow);
    // The columns on screen, left to right: the fixed ones, then the scrolling ones from LeftCol
    // on, each with its rectangle in the title row.
    struct TVisibleCol {
        int Col;
        vcl::TRect Rect;
    };
    std::vector<TVisibleCol> VisibleCols() const;
    // The record (1-based, as RecNo) of the cell being drawn; 0 outside painting.
    int PaintRecNo() const { return FPaintRecord + 1; }
    void SetReservedBottomHeight(int h);
    // Hides the controls the grid embeds in its cells (the mapped combo boxes).
    void HideControls();
    // Lays the grid out again from the dataset (columns, widths, rows).
    void LayoutChanged();
    void Loaded() override;
    void FontChanged() override;
    void DoExit() override;
    void Notification(TComponent* component, vcl::TOperation operation) override;
    bool CanEditShow() const override;
    int GridWidth() const override { return std::max(0, Width() - VertScrollBarWidth()); }
    int GridHeight() const override { return std::max(0, Height() - HorzScrollBarHeight()); }
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;
    bool SelectCell(int col, int row) override;

private:
    friend class TwwGridDataLink;
    void LinkActive();
    void DataChanged();
    void Scrolled();
    void EditingChanged();
    void UpdateData();
    void UpdateRowCount();
    void SyncCurrent();
    void MoveColumn(int column);
    void MoveRecord(int distance);
    void RefreshEditor();
    bool CanInsert() const;
    bool CanModifyColumn(int index) const;
    bool Disabled() const;
    int RowHeight() const;
    int TitleHeight() const;
    void TitleFontChanged(TObject*);
    std::string CellText(const TwwGridColumn& column, int record) const;
    void Fail(const std::exception& e);

    std::unique_ptr<TwwGridDataLink> FDataLink;
    std::vector<TwwGridColumn> FColumns;
    TwwDBGridOptions FOptions;
    TwwDBGridKeyOptions FKeyOptions;
    std::unique_ptr<vcl::TFont> FTitleFont;
    std::unique_ptr<TwwIniAttributes> FIniAttributes;
    int FTitleColor = int(0x8000000F); // clBtnFace
    vcl::TAlignment FTitleAlignment = vcl::TAlignment::taLeftJustify;
    int FTitleLines = 1;
    bool FTitleButtons = false;
    bool FReadOnly = false;
    bool FIndicator = true;
    int FFixedDataCols = 0;
    vcl::TScrollStyle FScrollBars = vcl::TScrollStyle::ssVertical;
    int FReservedBottom = 0;
    int FFirstRecord = 0;
    int FSizing = -1, FSizingX = 0, FSizingWidth = 0; // the column being sized by the mouse
    int FWindowRows = 1;
    int FActiveRecord = -1; // the current record as the grid last saw it
    int FPaintRecord = -1;
    bool FSyncing = false;
    bool FEditModified = false;
    std::map<std::string, int> FWidths; // by field name, as the user sized the columns

public:
    // Events (docs/conventions.md).
    const TwwCalcCellColorsEvent& OnCalcCellColors() const { return FOnCalcCellColors; }
    void SetOnCalcCellColors(const TwwCalcCellColorsEvent& handler) { FOnCalcCellColors = handler; }
    const TwwTitleButtonClickEvent& OnTitleButtonClick() const { return FOnTitleButtonClick; }
    void SetOnTitleButtonClick(const TwwTitleButtonClickEvent& handler) {
        FOnTitleButtonClick = handler;
    }
    const rtl::TNotifyEvent& OnColEnter() const { return FOnColEnter; }
    void SetOnColEnter(const rtl::TNotifyEvent& handler) { FOnColEnter = handler; }
    const rtl::TNotifyEvent& OnColExit() const { return FOnColExit; }
    void SetOnColExit(const rtl::TNotifyEvent& handler) { FOnColExit = handler; }

protected:
    TwwCalcCellColorsEvent FOnCalcCellColors;
    TwwTitleButtonClickEvent FOnTitleButtonClick;
    rtl::TNotifyEvent FOnColEnter;
    rtl::TNotifyEvent FOnColExit;
};

} // namespace db
