/*
 * A grid control lays out columns and rows from per-index widths and heights, with the first
 * FixedCols columns and FixedRows rows pinned and the rest scrolled from FTopLeft. Each layout
 * query walks those sizes in steps: a cell's size plus the line width when its kind of line is
 * shown. Every change of a size, count or option calls ExtentChanged. The current cell and the
 * anchor form the selection; keys and clicks move them through FocusCell and MoveCurrent,
 * SetSelection sets them directly, and ClampInView then scrolls the current cell into view.
 * TDrawGrid turns the drawing, selection and editing hooks into events, and TStringGrid adds
 * sparse cell storage with TStringGridStrings as per-row and per-column TStrings views.
 */
#include "platform/vcl/Grids.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace vcl {

namespace {

// Marked noreturn, so guards can call it without a following return.
[[noreturn]] void OutOfRange() {
    throw EInvalidGridOperation("Grid index out of range");
}

bool Has(TGridOptions o, TGridOption e) {
    return o.Contains(e);
}

} // namespace

const rtl::TTypeInfo* GridOptionsTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::SetTypeInfo(
        "TGridOptions",
        rtl::EnumTypeInfo("TGridOption",
                          {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine",
                           "goRangeSelect", "goDrawFocusSelected", "goRowSizing", "goColSizing",
                           "goRowMoving", "goColMoving", "goEditing", "goTabs", "goRowSelect",
                           "goAlwaysShowEditor", "goThumbTracking"}));
    return t;
}

RTL_BEGIN_ABSTRACT_CLASS(TCustomGrid, TCustomControl)
c.Int("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount);
c.Int("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount);
c.Int("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols);
c.Int("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows);
c.Int("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth);
c.Int("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight);
c.Int("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth);
c.Set("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions, GridOptionsTypeInfo());
c.Int("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor, ColorTypeInfo());
c.Bool("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing);
c.Enum("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars, ScrollStyleTypeInfo());
c.Event("OnTopLeftChanged", &TCustomGrid::FOnTopLeftChanged);
RTL_END_CLASS

TCustomGrid::TCustomGrid(TComponent* owner)
    : TCustomControl(owner), FColWidths(5, 64),
      FRowHeights(5, 24), FOptions{TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine,
                                   TGridOption::goVertLine, TGridOption::goHorzLine,
                                   TGridOption::goRangeSelect} {
    // A new grid starts with five columns of 64 and five rows of 24 pixels, with the four line
    // options and range selection on.
    SetTabStop(true);
    SetColor(int(uint32_t(clWindow)));
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::SetColCount(int v) {
    // At least one column always remains. When the new count does not exceed FixedCols, the fixed
    // count drops to one less, so 5 columns with 2 fixed set to 2 leave 1 fixed. Existing widths
    // are kept, and added columns take DefaultColWidth.
    v = std::max(1, v);
    if (v == ColCount()) return;
    int oldCols = ColCount();
    if (v <= FFixedCols) FFixedCols = v - 1;
    FColWidths.resize(size_t(v), FDefaultColWidth);
    ExtentChanged();
    // The current cell and the scroll position stay inside the grid.
    FCurrent.X = std::clamp(FCurrent.X, FFixedCols, v - 1);
    FAnchor.X = std::clamp(FAnchor.X, FFixedCols, v - 1);
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, v - 1);
    // Only a shrink pulls the left column back to MaxLeftCol, so the last column then ends at the
    // right edge instead of leaving empty room.
    if (v < oldCols) FTopLeft.X = std::min(FTopLeft.X, MaxLeftCol());
    // SizeChanged receives the column count from before the change.
    SizeChanged(oldCols, RowCount());
    Invalidate();
}

void TCustomGrid::SetRowCount(int v) {
    v = std::max(1, v);
    if (v == RowCount()) return;
    int oldRows = RowCount();
    // Same rules as for columns: the fixed rows shrink to leave one scrolling row, and added rows
    // take DefaultRowHeight.
    if (v <= FFixedRows) FFixedRows = v - 1;
    FRowHeights.resize(size_t(v), FDefaultRowHeight);
    ExtentChanged();
    FCurrent.Y = std::clamp(FCurrent.Y, FFixedRows, v - 1);
    FAnchor.Y = std::clamp(FAnchor.Y, FFixedRows, v - 1);
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, v - 1);
    // Fewer rows fill the client from further up, as the VCL's grid does: no empty space
    // under the last row while rows above it are scrolled away (and maybe no bar to reach them).
    if (v < oldRows) FTopLeft.Y = std::min(FTopLeft.Y, MaxTopRow());
    SizeChanged(ColCount(), oldRows);
    Invalidate();
}

void TCustomGrid::SetFixedCols(int v) {
    // Valid counts run from 0 to ColCount - 1, so at least one scrolling column remains.
    if (v < 0) OutOfRange();
    if (v >= ColCount())
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    // What stood at the first scrolling column stays there when there are fewer fixed ones
    // (else the new first scrolling column would start scrolled away).
    const int old = FFixedCols;
    FFixedCols = v;
    ExtentChanged();
    // A position at the old first scrolling column follows it down: with 2 fixed lowered to 1, a
    // left column of 2 becomes 1, while 4 stays 4. Raising the count lifts every position to at
    // least the new count.
    for (int* p : {&FCurrent.X, &FAnchor.X, &FTopLeft.X})
        *p = *p == old && v < old ? v : std::max(*p, v);
    Invalidate();
}

void TCustomGrid::SetFixedRows(int v) {
    if (v < 0) OutOfRange();
    if (v >= RowCount()) throw EInvalidGridOperation("Fixed row count must be less than row count");
    const int old = FFixedRows;
    FFixedRows = v;
    ExtentChanged();
    for (int* p : {&FCurrent.Y, &FAnchor.Y, &FTopLeft.Y})
        *p = *p == old && v < old ? v : std::max(*p, v);
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int v) {
    // Every column, including widths set one by one, is reset to the new default; negative values
    // become 0.
    FDefaultColWidth = std::max(0, v);
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    ExtentChanged();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int v) {
    FDefaultRowHeight = std::max(0, v);
    std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
    ExtentChanged();
    Invalidate();
}

int TCustomGrid::ColWidths(int col) const {
    // Throws EInvalidGridOperation outside 0 to ColCount - 1. The same range holds for
    // SetColWidths and, with rows, for the height accessors.
    if (col < 0 || col >= ColCount()) OutOfRange();
    return FColWidths[size_t(col)];
}

void TCustomGrid::SetColWidths(int col, int width) {
    if (col < 0 || col >= ColCount()) OutOfRange();
    // A zero width still leaves the column's line in its step when that line is shown.
    FColWidths[size_t(col)] = std::max(0, width);
    ExtentChanged();
    Invalidate();
}

int TCustomGrid::RowHeights(int row) const {
    if (row < 0 || row >= RowCount()) OutOfRange();
    return FRowHeights[size_t(row)];
}

void TCustomGrid::SetRowHeights(int row, int height) {
    if (row < 0 || row >= RowCount()) OutOfRange();
    FRowHeights[size_t(row)] = std::max(0, height);
    ExtentChanged();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int v) {
    // A width of 0 takes the lines out of every step, and Paint then draws none.
    FGridLineWidth = std::max(0, v);
    ExtentChanged();
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions v) {
    if (v == FOptions) return;
    FOptions = v;
    ExtentChanged(); // the lines take room
    // An open editor closes when the new options no longer allow editing the current cell;
    // goAlwaysShowEditor with goEditing opens it at once.
    if (FEditorMode && !CanEditShow()) FEditorMode = false;
    if (Has(v, TGridOption::goAlwaysShowEditor) && Has(v, TGridOption::goEditing))
        SetEditorMode(true);
    Invalidate();
}

void TCustomGrid::SetFixedColor(int v) {
    if (v == FFixedColor) return;
    FFixedColor = v;
    Invalidate();
}

// A column's step is its width plus the line width when its kind of line is shown: goFixedVertLine
// for fixed columns, goVertLine for the others. With a width of 64 and a line of 1, the step is
// 65. The index is not checked, so callers pass one below ColCount.
int TCustomGrid::ColStep(int col) const {
    bool fixed = col < FFixedCols;
    bool line = Has(FOptions, fixed ? TGridOption::goFixedVertLine : TGridOption::goVertLine);
    return FColWidths[size_t(col)] + (line ? FGridLineWidth : 0);
}

int TCustomGrid::RowStep(int row) const {
    bool fixed = row < FFixedRows;
    bool line = Has(FOptions, fixed ? TGridOption::goFixedHorzLine : TGridOption::goHorzLine);
    return FRowHeights[size_t(row)] + (line ? FGridLineWidth : 0);
}

TRect TCustomGrid::CellRect(int col, int row) const {
    // Cells outside the counts get an empty rectangle, as do scrolling cells to the left of or
    // above the top-left one.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
    if ((col >= FFixedCols && col < FTopLeft.X) || (row >= FFixedRows && row < FTopLeft.Y))
        return {};
    // The left edge sums the steps of the fixed columns before the cell, then, for a scrolling
    // cell, the steps from LeftCol up to it. With one fixed column, steps of 65 and LeftCol 3,
    // column 4 starts at 65 + 65 = 130.
    int x = 0;
    for (int c = 0; c < FFixedCols && c < col; ++c)
        x += ColStep(c);
    if (col >= FFixedCols)
        for (int c = FTopLeft.X; c < col; ++c)
            x += ColStep(c);
    int y = 0;
    for (int r = 0; r < FFixedRows && r < row; ++r)
        y += RowStep(r);
    if (row >= FFixedRows)
        for (int r = FTopLeft.Y; r < row; ++r)
            y += RowStep(r);
    // A cell starting past the grid area is empty, and one reaching beyond it is cut at GridWidth
    // and GridHeight; the trailing line is not part of the rectangle.
    if (x >= GridWidth() || y >= GridHeight()) return {};
    return {x, y, std::min(x + FColWidths[size_t(col)], GridWidth()),
            std::min(y + FRowHeights[size_t(row)], GridHeight())};
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
    // Walks the fixed entries, then jumps to the first scrolled one, and returns the index whose
    // step holds p, so a pixel on a line belongs to the cell before it. With no fixed entries, the
    // jump happens at index 0.
    auto find = [](int p, int fixed, int first, int count, auto step) {
        if (p < 0) return -1;
        int at = 0;
        for (int i = 0; i < count; ++i) {
            if (i == fixed) i = first;
            if (i >= count) break;
            int s = step(i);
            if (p < at + s) return i;
            at += s;
        }
        return -1;
    };
    int col = find(x, FFixedCols, FTopLeft.X, ColCount(), [this](int c) { return ColStep(c); });
    int row = find(y, FFixedRows, FTopLeft.Y, RowCount(), [this](int r) { return RowStep(r); });
    // A point left of or above the grid, past its last cell, or outside the grid area yields (-1,
    // -1).
    if (col < 0 || row < 0 || x >= GridWidth() || y >= GridHeight()) return {-1, -1};
    return {col, row};
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
    TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

int TCustomGrid::VisibleColCount() const {
    // Counts the scrolling columns from LeftCol that fit whole after the fixed ones, leaving out
    // the last column's own line. The result is at least 1 even when none fits.
    int x = 0;
    for (int c = 0; c < FFixedCols; ++c)
        x += ColStep(c);
    int n = 0;
    for (int c = FTopLeft.X; c < ColCount(); ++c) {
        if (x + FColWidths[size_t(c)] > GridWidth()) break;
        x += ColStep(c);
        ++n;
    }
    return std::max(n, 1);
}

int TCustomGrid::VisibleRowCount() const {
    int y = 0;
    for (int r = 0; r < FFixedRows; ++r)
        y += RowStep(r);
    int n = 0;
    for (int r = FTopLeft.Y; r < RowCount(); ++r) {
        if (y + FRowHeights[size_t(r)] > GridHeight()) break;
        y += RowStep(r);
        ++n;
    }
    return std::max(n, 1);
}

int TCustomGrid::MaxTopRow() const {
    // Finds the highest top row that still shows the last row in full, by filling the room below
    // the fixed rows from the last row upward. With a grid height of 100, one fixed row of step 25
    // and ten rows of height 24 and step 25, the room is 75. The last row uses 24, rows 8 and 7
    // bring that to 74, and row 6 would need 99, so the result is 7.
    int room = GridHeight();
    for (int r = 0; r < FFixedRows; ++r)
        room -= RowStep(r);
    int top = RowCount() - 1, used = FRowHeights[size_t(top)];
    while (top > FFixedRows && used + RowStep(top - 1) <= room)
        used += RowStep(--top);
    return std::max(top, FFixedRows);
}

int TCustomGrid::MaxLeftCol() const {
    // Same as MaxTopRow, across the columns, and never below FixedCols.
    int room = GridWidth();
    for (int c = 0; c < FFixedCols; ++c)
        room -= ColStep(c);
    int left = ColCount() - 1, used = FColWidths[size_t(left)];
    while (left > FFixedCols && used + ColStep(left - 1) <= room)
        used += ColStep(--left);
    return std::max(left, FFixedCols);
}

int TCustomGrid::ExtentWidth() const {
    // Cached in FExtentW and summed again only while it is negative. The last column adds its
    // width without a line.
    if (FExtentW < 0) {
        int w = 0;
        for (int c = 0; c + 1 < ColCount(); ++c)
            w += ColStep(c);
        FExtentW = w + FColWidths.back();
    }
    return FExtentW;
}

int TCustomGrid::ExtentHeight() const {
    if (FExtentH < 0) {
        int h = 0;
        for (int r = 0; r + 1 < RowCount(); ++r)
            h += RowStep(r);
        FExtentH = h + FRowHeights.back();
    }
    return FExtentH;
}

void TCustomGrid::BarsShown(bool& horz, bool& vert) const {
    const TScrollStyle s = ScrollBars();
    const bool canHorz = s == TScrollStyle::ssHorizontal || s == TScrollStyle::ssBoth;
    const bool canVert = s == TScrollStyle::ssVertical || s == TScrollStyle::ssBoth;
    // The vertical bar is decided first, against the full height; the horizontal bar is then
    // decided against the width the vertical one leaves.
    vert = canVert && ExtentHeight() > Height();
    horz = canHorz && ExtentWidth() > Width() - (vert ? ScrollBarSize : 0);
    // The horizontal bar takes room from the rows: they may no longer fit.
    if (horz && !vert) vert = canVert && ExtentHeight() > Height() - ScrollBarSize;
}

int TCustomGrid::HorzScrollBarHeight() const {
    bool horz, vert;
    BarsShown(horz, vert);
    return horz ? ScrollBarSize : 0;
}

int TCustomGrid::VertScrollBarWidth() const {
    bool horz, vert;
    BarsShown(horz, vert);
    return vert ? ScrollBarSize : 0;
}

void TCustomGrid::SetScrollBars(TScrollStyle v) {
    if (v == FScrollBars) return;
    FScrollBars = v;
    Invalidate();
}

TGridRect TCustomGrid::Selection() const {
    // Anchor and current cell are ordered into a rectangle, whichever corner leads. With
    // goRowSelect it covers all scrolling columns of those rows.
    TGridRect r{std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y),
                std::max(FAnchor.X, FCurrent.X), std::max(FAnchor.Y, FCurrent.Y)};
    if (Has(FOptions, TGridOption::goRowSelect)) {
        r.Left = FFixedCols;
        r.Right = ColCount() - 1;
    }
    return r;
}

void TCustomGrid::SetSelection(const TGridRect& r) {
    auto inside = [this](int c, int rr) {
        return c >= FFixedCols && c < ColCount() && rr >= FFixedRows && rr < RowCount();
    };
    // Both corners must lie among the scrolling cells, or it throws. The anchor takes the top-left
    // corner and the current cell the bottom-right one, which is then scrolled into view.
    if (!inside(r.Left, r.Top) || !inside(r.Right, r.Bottom)) OutOfRange();
    FAnchor = {r.Left, r.Top};
    FCurrent = {r.Right, r.Bottom};
    ClampInView();
    ViewChanged(TViewChange::vcState);
    Invalidate();
}

bool TCustomGrid::SelectCell(int, int) {
    return true;
}

void TCustomGrid::MoveCurrent(int col, int row, bool moveAnchor) {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) OutOfRange();
    // A refusal from SelectCell leaves the current cell, the anchor and the editor as they were.
    if (!SelectCell(col, row)) return;
    bool moved = FCurrent.X != col || FCurrent.Y != row;
    // Leaving the cell closes an open editor before the move.
    if (moved && FEditorMode) SetEditorMode(false);
    FCurrent = {col, row};
    // The anchor stays put only when extending a range with goRangeSelect on; otherwise it
    // follows, leaving a one-cell selection.
    if (moveAnchor || !Has(FOptions, TGridOption::goRangeSelect)) FAnchor = FCurrent;
    ClampInView();
    if (Has(FOptions, TGridOption::goAlwaysShowEditor) && Has(FOptions, TGridOption::goEditing))
        SetEditorMode(true);
    ViewChanged(TViewChange::vcState);
    Invalidate();
}

void TCustomGrid::FocusCell(int col, int row, bool moveAnchor) {
    MoveCurrent(col, row, moveAnchor);
    // Click follows the move request whether or not SelectCell accepted it.
    Click();
}

void TCustomGrid::ClampInView() {
    TGridCoord old = FTopLeft;
    // A fixed current cell never scrolls the view. A cell left of LeftCol becomes the left column.
    // For a cell past the visible columns, LeftCol advances one at a time, recounting the visible
    // columns each time because widths differ, and never goes past the cell itself.
    if (FCurrent.X >= FFixedCols) {
        if (FCurrent.X < FTopLeft.X) FTopLeft.X = FCurrent.X;
        while (FCurrent.X >= FTopLeft.X + VisibleColCount() && FTopLeft.X < FCurrent.X)
            ++FTopLeft.X;
    }
    if (FCurrent.Y >= FFixedRows) {
        if (FCurrent.Y < FTopLeft.Y) FTopLeft.Y = FCurrent.Y;
        while (FCurrent.Y >= FTopLeft.Y + VisibleRowCount() && FTopLeft.Y < FCurrent.Y)
            ++FTopLeft.Y;
    }
    TopLeftMoved(old);
}

void TCustomGrid::TopLeftMoved(TGridCoord old) {
    // Repaints and fires OnTopLeftChanged only when the top-left cell actually moved.
    if (old == FTopLeft) return;
    Invalidate();
    FOnTopLeftChanged(this);
}

void TCustomGrid::SetTopRow(int v) {
    TGridCoord old = FTopLeft;
    // Bounded by FixedRows and the last row rather than MaxTopRow, so the last row can be scrolled
    // up to the top.
    FTopLeft.Y = std::clamp(v, FFixedRows, RowCount() - 1);
    TopLeftMoved(old);
}

void TCustomGrid::SetLeftCol(int v) {
    TGridCoord old = FTopLeft;
    FTopLeft.X = std::clamp(v, FFixedCols, ColCount() - 1);
    TopLeftMoved(old);
}

bool TCustomGrid::CanEditShow() const {
    // Editing needs goEditing, no row selection, and a current cell outside the fixed rows and
    // columns.
    return Has(FOptions, TGridOption::goEditing) && !Has(FOptions, TGridOption::goRowSelect) &&
           FCurrent.X >= FFixedCols && FCurrent.Y >= FFixedRows;
}

std::string TCustomGrid::GetEditText(int, int) {
    return "";
}

void TCustomGrid::SetEditText(int, int, const std::string&) {}

void TCustomGrid::SetEditorMode(bool v) {
    if (v == FEditorMode) return;
    if (v) {
        // Opening loads the current cell's text through GetEditText and keeps a copy in FEditStart
        // for Escape.
        if (!CanEditShow()) return;
        FEditText = GetEditText(FCurrent.X, FCurrent.Y);
        FEditStart = FEditText;
        FEditorMode = true;
    } else {
        // Under goAlwaysShowEditor, the editor stays open while the cell can be edited.
        if (Has(FOptions, TGridOption::goAlwaysShowEditor) && CanEditShow()) return;
        FEditorMode = false;
    }
    // ViewChanged runs only when the mode actually changed.
    ViewChanged(TViewChange::vcState);
}

void TCustomGrid::UserEditText(const std::string& text) {
    // Ignored while the editor is closed. Each edit reaches SetEditText at once, not only when the
    // editor closes.
    if (!FEditorMode) return;
    FEditText = text;
    SetEditText(FCurrent.X, FCurrent.Y, text);
}

void TCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
    // The inherited handler runs first and may consume the key by setting it to 0.
    TCustomControl::KeyDown(key, shift);
    if (key == 0) return;
    const bool ctrl = shift.Contains(TShiftStateItem::ssCtrl);
    // Shift extends the selection only with goRangeSelect; otherwise the anchor follows the move.
    const bool extend =
        shift.Contains(TShiftStateItem::ssShift) && Has(FOptions, TGridOption::goRangeSelect);
    const int firstCol = FFixedCols, lastCol = ColCount() - 1;
    const int firstRow = FFixedRows, lastRow = RowCount() - 1;
    if (firstCol > lastCol || firstRow > lastRow) return;
    if (FEditorMode && (key == VK_LEFT || key == VK_RIGHT)) return; // they move in the text
    int col = FCurrent.X, row = FCurrent.Y;
    switch (key) {
    case VK_UP:
        row = std::max(firstRow, row - 1);
        break;
    case VK_DOWN:
        row = std::min(lastRow, row + 1);
        break;
    case VK_LEFT:
        col = std::max(firstCol, col - 1);
        break;
    case VK_RIGHT:
        col = std::min(lastCol, col + 1);
        break;
    case 0x21: /* VK_PRIOR */
        // Paging moves by the number of rows visible from the current top row, stopping at the
        // first or last scrolling row.
        row = std::max(firstRow, row - VisibleRowCount());
        break;
    case 0x22: /* VK_NEXT */
        row = std::min(lastRow, row + VisibleRowCount());
        break;
    case 0x24: /* VK_HOME */
        // Home goes to the first scrolling column, and with Ctrl also to the first scrolling row;
        // End does the same toward the last.
        if (ctrl) row = firstRow;
        col = firstCol;
        break;
    case 0x23: /* VK_END */
        if (ctrl) row = lastRow;
        col = lastCol;
        break;
    case VK_TAB:
        // Without goTabs, or with Ctrl, Tab keeps its value so the focus can move to another
        // control.
        if (!Has(FOptions, TGridOption::goTabs) || ctrl) return;
        // Cell by cell, on into the next (previous) row; the ends pass the focus on.
        if (!shift.Contains(TShiftStateItem::ssShift)) {
            if (col < lastCol)
                ++col;
            else if (row < lastRow)
                col = firstCol, ++row;
            else
                return;
        } else {
            if (col > firstCol)
                --col;
            else if (row > firstRow)
                col = lastCol, --row;
            else
                return;
        }
        // Tab always moves the anchor along, so it never extends a selection.
        key = 0;
        FocusCell(col, row, true);
        return;
    case VK_F2:
        SetEditorMode(true);
        key = 0;
        return;
    default:
        return;
    }
    // Arrow and paging keys are consumed even at an edge, where the cell stays put and no Click
    // fires.
    key = 0;
    if (col != FCurrent.X || row != FCurrent.Y) FocusCell(col, row, !extend);
}

void TCustomGrid::KeyPress(char32_t& key) {
    TCustomControl::KeyPress(key);
    // Without goEditing nothing here acts, and every key passes on unchanged.
    if (key == 0 || !Has(FOptions, TGridOption::goEditing)) return;
    if (key == U'\r') {
        // Enter toggles the editor and is consumed even when the cell cannot be edited.
        SetEditorMode(!FEditorMode);
        key = 0;
    } else if (key == 27) {
        // With the editor closed, Escape passes on. When it is open, the restore goes through
        // UserEditText, so SetEditText also receives the original text.
        if (FEditorMode) {
            // Escape puts back the text the editor started with.
            if (FEditText != FEditStart) UserEditText(FEditStart);
            HideEditor();
            key = 0;
        }
    } else if (key >= 32 && key <= 0x10FFFF && !(key >= 0xD800 && key <= 0xDFFF) && !FEditorMode &&
               CanEditShow()) {
        // A typed character opens the editor on it, replacing the text.
        SetEditorMode(true);
        // Code points from 32 up count as typed text, except surrogates and anything beyond
        // U+10FFFF, and the character is stored as UTF-8. With the editor already open, the key
        // passes on unchanged.
        std::string s;
        rtl::AppendUtf8(s, key);
        UserEditText(s);
        key = 0;
    }
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    // Only the left button moves the selection.
    if (button != TMouseButton::mbLeft) return;
    TGridCoord c = MouseCoord(x, y);
    if (c.X < FFixedCols || c.Y < FFixedRows) return; // headings and nothing
    bool extend =
        shift.Contains(TShiftStateItem::ssShift) && Has(FOptions, TGridOption::goRangeSelect);
    // A double click opens the editor on the current cell instead of moving it.
    if (shift.Contains(TShiftStateItem::ssDouble) && Has(FOptions, TGridOption::goEditing)) {
        SetEditorMode(true);
        return;
    }
    FocusCell(c.X, c.Y, !extend);
}

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

void TCustomGrid::Paint() {
    TCanvas* canvas = Canvas();
    // The whole client is first filled with Color; the parts past the grid area are then filled
    // with the button face.
    canvas->Brush()->SetColor(TColor(uint32_t(Color())));
    canvas->FillRect({0, 0, Width(), Height()});
    if (GridWidth() < Width() || GridHeight() < Height()) {
        // Under the scroll bars and in the corner between them: the face of a bar.
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect({GridWidth(), 0, Width(), Height()});
        canvas->FillRect({0, GridHeight(), Width(), Height()});
    }
    const TGridRect sel = Selection();
    const bool focused = Focused();
    // Only what the client area shows: a grid of ten thousand rows paints a screenful.
    std::vector<int> cols, rows;
    // The visible columns are the fixed ones followed by those from LeftCol, up to the first one
    // that starts past GridWidth; rows are collected the same way below.
    for (int c = 0, x = 0; c < ColCount() && x < GridWidth(); ++c) {
        if (c >= FFixedCols && c < FTopLeft.X) c = FTopLeft.X;
        if (c >= ColCount()) break;
        cols.push_back(c);
        x += ColStep(c);
    }
    for (int r = 0, y = 0; r < RowCount() && y < GridHeight(); ++r) {
        if (r >= FFixedRows && r < FTopLeft.Y) r = FTopLeft.Y;
        if (r >= RowCount()) break;
        rows.push_back(r);
        y += RowStep(r);
    }
    for (int r : rows)
        for (int c : cols) {
            TRect rect = CellRect(c, r);
            if (rect.IsEmpty()) continue;
            TGridDrawState state;
            const bool fixed = c < FFixedCols || r < FFixedRows;
            if (fixed) state.Include(TGridDrawStateItem::gdFixed);
            const bool current = c == FCurrent.X && r == FCurrent.Y;
            if (current && focused) state.Include(TGridDrawStateItem::gdFocused);
            // Fixed cells never count as selected.
            const bool inSel =
                !fixed && c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom;
            // The current cell shows as selected only with goDrawFocusSelected or row select,
            // or when the grid does not hold the focus.
            if (inSel && (!current || !focused || Has(FOptions, TGridOption::goDrawFocusSelected) ||
                          Has(FOptions, TGridOption::goRowSelect)))
                state.Include(TGridDrawStateItem::gdSelected);
            // Font, pen colour and brush style are reset for every cell, since the previous
            // DrawCell may have changed them.
            canvas->Font()->Assign(Font());
            canvas->Pen()->SetColor(clBlack);
            canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
            // Default drawing fills the cell first, in highlight colours when selected and
            // otherwise in FixedColor or Color, so DrawCell paints over that ground.
            if (FDefaultDrawing) {
                if (state.Contains(TGridDrawStateItem::gdSelected)) {
                    canvas->Brush()->SetColor(clHighlight);
                    canvas->Font()->SetColor(clHighlightText);
                } else {
                    canvas->Brush()->SetColor(TColor(uint32_t(fixed ? FFixedColor : Color())));
                }
                canvas->FillRect(rect);
            }
            DrawCell(c, r, rect, state);
            // The bevel needs default drawing, Ctl3D, and at least one fixed line option.
            if (FDefaultDrawing && fixed && Ctl3D() &&
                (Has(FOptions, TGridOption::goFixedVertLine) ||
                 Has(FOptions, TGridOption::goFixedHorzLine))) {
                // The raised face of a heading.
                canvas->Pen()->SetColor(clBtnHighlight);
                canvas->MoveTo(rect.Left, rect.Bottom - 1);
                canvas->LineTo(rect.Left, rect.Top);
                canvas->LineTo(rect.Right, rect.Top);
                canvas->Pen()->SetColor(clBtnShadow);
                canvas->MoveTo(rect.Right - 1, rect.Top + 1);
                canvas->LineTo(rect.Right - 1, rect.Bottom - 1);
                canvas->LineTo(rect.Left, rect.Bottom - 1);
            }
            // The focus rectangle is left out under row selection and while the editor is open.
            if (FDefaultDrawing && (state.Contains(TGridDrawStateItem::gdFocused)) &&
                !Has(FOptions, TGridOption::goRowSelect) && !FEditorMode)
                canvas->DrawFocusRect(rect);
        }
    // With no line width, the cells are the last thing drawn.
    if (FGridLineWidth <= 0) return;
    // The lines after each cell, in the line width.
    auto lines = [&](bool vertical, TGridOption fixedOpt, TGridOption opt) {
        const std::vector<int>& list = vertical ? cols : rows;
        for (int i : list) {
            // A column's position comes from its cell in the first visible row, and a row's
            // position from its cell in the first visible column.
            TRect cell = vertical ? CellRect(i, rows.empty() ? 0 : rows.front())
                                  : CellRect(cols.empty() ? 0 : cols.front(), i);
            if (cell.IsEmpty()) continue;
            bool fixed = vertical ? i < FFixedCols : i < FFixedRows;
            if (!Has(FOptions, fixed ? fixedOpt : opt)) continue;
            // Lines are rectangles filled with the brush, black for fixed entries and silver for
            // the rest, starting right after the cell's width.
            canvas->Brush()->SetColor(fixed ? clBlack : clSilver);
            int at =
                vertical ? cell.Left + FColWidths[size_t(i)] : cell.Top + FRowHeights[size_t(i)];
            // Fixed lines run along the headings only, the others along the whole grid.
            if (vertical) {
                // A vertical line reaches down to the bottom of the lowest visible cell in its
                // column plus one line width, cut at the client height; horizontal lines reach
                // across in the same way.
                int bottom = 0;
                for (int r : rows)
                    if (!CellRect(i, r).IsEmpty()) bottom = CellRect(i, r).Bottom + FGridLineWidth;
                canvas->FillRect({at, 0, at + FGridLineWidth, std::min(bottom, Height())});
            } else {
                int right = 0;
                for (int c : cols)
                    if (!CellRect(c, i).IsEmpty()) right = CellRect(c, i).Right + FGridLineWidth;
                canvas->FillRect({0, at, std::min(right, Width()), at + FGridLineWidth});
            }
        }
    };
    lines(true, TGridOption::goFixedVertLine, TGridOption::goVertLine);
    lines(false, TGridOption::goFixedHorzLine, TGridOption::goHorzLine);
}

void TCustomGrid::Loaded() {
    TCustomControl::Loaded();
    // After loading, the streamed counts and the current cell are brought into view together.
    ClampInView();
}

// ---- Draw grid -----------------------------------------------------------------------------

RTL_BEGIN_CLASS(TDrawGrid, TCustomGrid)
c.Event("OnDrawCell", &TDrawGrid::FOnDrawCell, "TDrawCellEvent");
c.Event("OnSelectCell", &TDrawGrid::FOnSelectCell, "TSelectCellEvent");
c.Event("OnGetEditText", &TDrawGrid::FOnGetEditText, "TGetEditEvent");
c.Event("OnSetEditText", &TDrawGrid::FOnSetEditText, "TSetEditEvent");
RTL_END_CLASS

bool TDrawGrid::MouseWheel(TShiftState, int delta, int, int) {
    // One wheel notch is 120, and a positive delta moves up. Integer division drops partial
    // notches: 240 gives two rows up, while 60 gives none and the wheel is reported as unhandled.
    const int rows = -delta / 120;
    if (rows == 0) return false;
    // The move is bounded to the scrolling rows and also moves the anchor.
    const int row = std::clamp(Row() + rows, FixedRows(), RowCount() - 1);
    if (row != Row()) FocusCell(Col(), row, true);
    return true;
}

bool TDrawGrid::SelectCell(int col, int row) {
    // Starts as allowed; an OnSelectCell handler may refuse by clearing it.
    bool can = true;
    FOnSelectCell(this, col, row, can);
    return can;
}

void TDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    FOnDrawCell(this, col, row, rect, state);
}

std::string TDrawGrid::GetEditText(int col, int row) {
    // Starts empty for OnGetEditText to fill.
    std::string value;
    FOnGetEditText(this, col, row, value);
    return value;
}

void TDrawGrid::SetEditText(int col, int row, const std::string& value) {
    FOnSetEditText(this, col, row, value);
}

// ---- String grid ---------------------------------------------------------------------------

TStringGridStrings::TStringGridStrings(TStringGrid* grid, bool column, int index)
    : FGrid(grid), FColumn(column), FIndex(index) {}

int TStringGridStrings::Count() const {
    // A column view runs over the rows, and a row view over the columns.
    return FColumn ? FGrid->RowCount() : FGrid->ColCount();
}

void TStringGridStrings::Cell(int index, int& col, int& row) const {
    // The index is checked against Count on every access, so a view follows later changes of the
    // grid's size.
    CheckIndex(index, Count());
    col = FColumn ? FIndex : index;
    row = FColumn ? index : FIndex;
}

const std::string& TStringGridStrings::Get(int index) const {
    int c, r;
    Cell(index, c, r);
    return FGrid->Cells(c, r);
}

void TStringGridStrings::Put(int index, const std::string& s) {
    int c, r;
    Cell(index, c, r);
    FGrid->SetCells(c, r, s);
}

TObject* TStringGridStrings::GetObject(int index) const {
    int c, r;
    Cell(index, c, r);
    return FGrid->Objects(c, r);
}

void TStringGridStrings::PutObject(int index, TObject* obj) {
    int c, r;
    Cell(index, c, r);
    FGrid->SetObjects(c, r, obj);
}

void TStringGridStrings::Insert(int, const std::string&) {
    // The grid's size is set by its counts, so the views cannot change their length.
    throw EInvalidGridOperation("Cannot insert or delete rows from grid");
}

void TStringGridStrings::Delete(int) {
    throw EInvalidGridOperation("Cannot insert or delete rows from grid");
}

void TStringGridStrings::Clear() {
    // Clearing a view empties the text and object of each of its cells, which also drops them from
    // storage.
    for (int i = 0; i < Count(); ++i) {
        Put(i, "");
        PutObject(i, nullptr);
    }
}

int TStringGridStrings::Add(const std::string& s) {
    // Fills the first cell whose text is empty and returns its index, or -1 when every cell has
    // text.
    for (int i = 0; i < Count(); ++i)
        if (Get(i).empty()) {
            Put(i, s);
            return i;
        }
    return -1; // no empty cell left: the line is dropped, as in the VCL
}

RTL_BEGIN_CLASS(TStringGrid, TDrawGrid)
RTL_END_CLASS

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}
TStringGrid::~TStringGrid() = default;

void TStringGrid::Check(int col, int row) {
    // Only negative indices are rejected; indices past the counts are accepted and stored.
    if (col < 0 || row < 0) OutOfRange();
}

const std::string& TStringGrid::Cells(int col, int row) const {
    // Missing cells read as this shared empty string. A reference to stored text lasts until its
    // cell is erased.
    static const std::string empty;
    Check(col, row);
    // Keys are (row, col), so the map runs row by row.
    auto it = FCells.find({row, col});
    return it == FCells.end() ? empty : it->second.Text;
}

void TStringGrid::SetCells(int col, int row, const std::string& value) {
    Check(col, row);
    auto it = FCells.find({row, col});
    if (it == FCells.end()) {
        // Storage is sparse: empty text creates no entry, and an entry whose text and object are
        // both empty is removed.
        if (value.empty()) return;
        it = FCells.emplace(std::make_pair(row, col), Cell{}).first;
    }
    if (it->second.Text == value) return;
    it->second.Text = value;
    if (value.empty() && !it->second.Object) FCells.erase(it);
    // Repaints only when the text changed; SetObjects never repaints.
    Invalidate();
}

TObject* TStringGrid::Objects(int col, int row) const {
    Check(col, row);
    auto it = FCells.find({row, col});
    return it == FCells.end() ? nullptr : it->second.Object;
}

void TStringGrid::SetObjects(int col, int row, TObject* obj) {
    Check(col, row);
    auto it = FCells.find({row, col});
    if (it == FCells.end()) {
        if (!obj) return;
        it = FCells.emplace(std::make_pair(row, col), Cell{}).first;
    }
    it->second.Object = obj;
    if (!obj && it->second.Text.empty()) FCells.erase(it);
}

TStrings* TStringGrid::Cols(int col) {
    Check(col, 0);
    auto& slot = FCols[col];
    // Views are made on first use, one per index, and kept by the grid, so repeated calls return
    // the same pointer.
    if (!slot) slot = std::make_unique<TStringGridStrings>(this, true, col);
    return slot.get();
}

TStrings* TStringGrid::Rows(int row) {
    Check(0, row);
    auto& slot = FRows[row];
    if (!slot) slot = std::make_unique<TStringGridStrings>(this, false, row);
    return slot.get();
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (DefaultDrawing()) {
        TCanvas* canvas = Canvas();
        // The text is drawn 2 pixels in, clipped to the cell, with a clear brush over the ground
        // Paint filled; the brush then goes back to solid for the next cell.
        canvas->Brush()->SetStyle(TBrushStyle::bsClear);
        canvas->TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
        canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    }
    // OnDrawCell still runs afterwards and can paint over the default text.
    TDrawGrid::DrawCell(col, row, rect, state);
}

std::string TStringGrid::GetEditText(int col, int row) {
    // OnGetEditText sees the stored text and may replace it.
    std::string value = Cells(col, row);
    FOnGetEditText(this, col, row, value);
    return value;
}

void TStringGrid::SetEditText(int col, int row, const std::string& value) {
    // The text is stored before OnSetEditText fires, so the handler reads the new cell value.
    SetCells(col, row, value);
    TDrawGrid::SetEditText(col, row, value);
}

} // namespace vcl
