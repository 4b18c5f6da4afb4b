/*
 * Stores per-cell, per-column and per-row settings in ordered maps, keyed by a (col, row) pair or
 * by a single index, and resolves every read in one fixed order: the cell's entry, then the
 * column's, then the row's, then the grid's own value. Setters and Reset methods write or erase
 * one map entry and request a repaint. Fonts and item lists are owned objects, made on first
 * request through FontSlot and ItemsSlot. DrawCell reads the resolved colour, font and alignment
 * for each cell it paints, and the ForEach methods hand every stored hint, font and list to a
 * caller.
 */
#include "platform/vcl/AlignGrid.h"

#include "platform/rtl/ClassBuilder.h"

namespace vcl {

// Only Alignment is declared to the class builder here; the cell, column and row maps are not.
RTL_BEGIN_CLASS(TStringAlignGrid, TStringGrid)
c.Enum("Alignment", &TStringAlignGrid::Alignment, &TStringAlignGrid::SetAlignment,
       AlignmentTypeInfo());
RTL_END_CLASS

TStringAlignGrid::TStringAlignGrid(TComponent* owner) : TStringGrid(owner) {}
TStringAlignGrid::~TStringAlignGrid() = default;

// Only negative indexes are rejected; nothing is checked against the column or row count, so a
// setting can be stored for a cell beyond the grid. The column and row methods pass 0 for the
// unused index.
void TStringAlignGrid::Check(int col, int row) {
    if (col < 0 || row < 0) throw EInvalidGridOperation("Grid index out of range");
}

// This is the last fallback for every cell with no cell, column or row alignment, so the whole
// grid is invalidated.
void TStringAlignGrid::SetAlignment(TAlignment a) {
    FAlignment = a;
    Invalidate();
}

// Example: with SetAlignCol(2, taRightJustify) and SetAlignRow(5, taCenter), cell (2, 5) answers
// taRightJustify because the column map is searched before the row map.
TAlignment TStringAlignGrid::AlignCell(int col, int row) const {
    Check(col, row);
    if (auto* a = Find(FCellAligns, Key{col, row})) return *a;
    if (auto* a = Find(FColAligns, col)) return *a;
    if (auto* a = Find(FRowAligns, row)) return *a;
    return FAlignment;
}

void TStringAlignGrid::SetAlignCell(int col, int row, TAlignment a) {
    Check(col, row);
    FCellAligns[{col, row}] = a;
    Invalidate();
}

void TStringAlignGrid::ResetAlignCell(int col, int row) {
    FCellAligns.erase({col, row});
    Invalidate();
}

// Only the column map and the grid default are consulted; cell and row settings never affect this
// answer.
TAlignment TStringAlignGrid::AlignCol(int col) const {
    Check(col, 0);
    auto* a = Find(FColAligns, col);
    return a ? *a : FAlignment;
}

void TStringAlignGrid::SetAlignCol(int col, TAlignment a) {
    Check(col, 0);
    FColAligns[col] = a;
    Invalidate();
}

void TStringAlignGrid::ResetAlignCol(int col) {
    FColAligns.erase(col);
    Invalidate();
}

TAlignment TStringAlignGrid::AlignRow(int row) const {
    Check(0, row);
    auto* a = Find(FRowAligns, row);
    return a ? *a : FAlignment;
}

void TStringAlignGrid::SetAlignRow(int row, TAlignment a) {
    Check(0, row);
    FRowAligns[row] = a;
    Invalidate();
}

void TStringAlignGrid::ResetAlignRow(int row) {
    FRowAligns.erase(row);
    Invalidate();
}

// The result points either into a map entry owned by the grid or at the grid's own Font. It stays
// valid only while that entry is kept.
const TFont* TStringAlignGrid::FontOf(int col, int row) const {
    Check(col, row);
    if (auto* f = Find(FCellFonts, Key{col, row})) return f->get();
    if (auto* f = Find(FColFonts, col)) return f->get();
    if (auto* f = Find(FRowFonts, row)) return f->get();
    return Font();
}

namespace {

// map[key] default-constructs an empty pointer on first access. The font is then made and copied
// from `from` just once. Later calls find the slot filled and return the same font without copying
// again.
template <class M, class K> TFont* FontSlot(M& map, const K& key, const TFont* from) {
    auto& slot = map[key];
    if (!slot) {
        slot = std::make_unique<TFont>();
        slot->Assign(from);
    }
    return slot.get();
}

} // namespace

// A new cell font starts as a copy of the font that applies at that moment: the column's, the
// row's or the grid's. Invalidate runs on every call, including calls that find an existing font.
TFont* TStringAlignGrid::CellFont(int col, int row) {
    const TFont* from = FontOf(col, row);
    Invalidate();
    return FontSlot(FCellFonts, Key{col, row}, from);
}

// Unlike CellFont, a new column (or row) font copies the grid's Font, never a font kept for a row
// or column.
TFont* TStringAlignGrid::ColFont(int col) {
    Check(col, 0);
    Invalidate();
    return FontSlot(FColFonts, col, Font());
}

TFont* TStringAlignGrid::RowFont(int row) {
    Check(0, row);
    Invalidate();
    return FontSlot(FRowFonts, row, Font());
}

void TStringAlignGrid::ResetCellFont(int col, int row) {
    FCellFonts.erase({col, row});
    Invalidate();
}

void TStringAlignGrid::ResetColFont(int col) {
    FColFonts.erase(col);
    Invalidate();
}

void TStringAlignGrid::ResetRowFont(int row) {
    FRowFonts.erase(row);
    Invalidate();
}

// Example: with FixedCols 1 and no stored colour, cell (0, 3) gets FixedColor and cell (1, 3) gets
// Color.
int TStringAlignGrid::ColorCell(int col, int row) const {
    Check(col, row);
    if (auto* c = Find(FCellColors, Key{col, row})) return *c;
    if (auto* c = Find(FColColors, col)) return *c;
    if (auto* c = Find(FRowColors, row)) return *c;
    return col < FixedCols() || row < FixedRows() ? FixedColor() : Color();
}

void TStringAlignGrid::SetColorCell(int col, int row, int color) {
    Check(col, row);
    FCellColors[{col, row}] = color;
    Invalidate();
}

void TStringAlignGrid::SetColorCol(int col, int color) {
    Check(col, 0);
    FColColors[col] = color;
    Invalidate();
}

void TStringAlignGrid::SetColorRow(int row, int color) {
    Check(0, row);
    FRowColors[row] = color;
    Invalidate();
}

std::string TStringAlignGrid::HintCell(int col, int row) const {
    Check(col, row);
    auto* h = Find(FCellHints, Key{col, row});
    return h ? *h : std::string();
}

// An empty hint erases the entry, so the maps only ever hold non-empty hints. That is why an empty
// answer from HintCell means "none".
void TStringAlignGrid::SetHintCell(int col, int row, const std::string& hint) {
    Check(col, row);
    if (hint.empty())
        FCellHints.erase({col, row});
    else
        FCellHints[{col, row}] = hint;
}

std::string TStringAlignGrid::HintCol(int col) const {
    Check(col, 0);
    auto* h = Find(FColHints, col);
    return h ? *h : std::string();
}

void TStringAlignGrid::SetHintCol(int col, const std::string& hint) {
    Check(col, 0);
    if (hint.empty())
        FColHints.erase(col);
    else
        FColHints[col] = hint;
}

std::string TStringAlignGrid::HintRow(int row) const {
    Check(0, row);
    auto* h = Find(FRowHints, row);
    return h ? *h : std::string();
}

void TStringAlignGrid::SetHintRow(int row, const std::string& hint) {
    Check(0, row);
    if (hint.empty())
        FRowHints.erase(row);
    else
        FRowHints[row] = hint;
}

// All three hints are built before the loop runs, and the first non-empty one wins. Example: with
// only a row hint, the cell and column hints come back empty and the row hint is returned.
std::string TStringAlignGrid::HintOf(int col, int row) const {
    for (const std::string& h : {HintCell(col, row), HintCol(col), HintRow(row)})
        if (!h.empty()) return h;
    return Hint();
}

namespace {

// The grid owns each list. Later calls for the same key return the same TStringList, and lists for
// different keys are independent.
template <class M, class K> TStrings* ItemsSlot(M& map, const K& key) {
    auto& slot = map[key];
    if (!slot) slot = std::make_unique<TStringList>();
    return slot.get();
}

} // namespace

TStrings* TStringAlignGrid::CellItems(int col, int row) {
    Check(col, row);
    return ItemsSlot(FCellItems, Key{col, row});
}

TStrings* TStringAlignGrid::ColItems(int col) {
    Check(col, 0);
    return ItemsSlot(FColItems, col);
}

TStrings* TStringAlignGrid::RowItems(int row) {
    Check(0, row);
    return ItemsSlot(FRowItems, row);
}

void TStringAlignGrid::ForEachHint(const std::function<void(std::string&)>& fn) {
    for (auto& [k, h] : FCellHints)
        fn(h);
    for (auto& [k, h] : FColHints)
        fn(h);
    for (auto& [k, h] : FRowHints)
        fn(h);
}

// Fonts decide how cells are drawn, so a repaint follows the rewrite. ForEachHint and ForEachItems
// do not invalidate.
void TStringAlignGrid::ForEachFont(const std::function<void(TFont&)>& fn) {
    for (auto& [k, f] : FCellFonts)
        fn(*f);
    for (auto& [k, f] : FColFonts)
        fn(*f);
    for (auto& [k, f] : FRowFonts)
        fn(*f);
    Invalidate();
}

void TStringAlignGrid::ForEachItems(const std::function<void(TStrings&)>& fn) {
    for (auto& [k, l] : FCellItems)
        fn(*l);
    for (auto& [k, l] : FColItems)
        fn(*l);
    for (auto& [k, l] : FRowItems)
        fn(*l);
}

// When DefaultDrawing is off, all painting is left to the base class.
void TStringAlignGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    if (!DefaultDrawing()) {
        TDrawGrid::DrawCell(col, row, rect, state);
        return;
    }
    TCanvas* cv = Canvas();
    // Selected cells keep the background the canvas already has; only unselected cells are filled
    // with the resolved colour.
    if (!state.Contains(TGridDrawStateItem::gdSelected)) {
        cv->Brush()->SetColor(TColor(uint32_t(ColorCell(col, row))));
        cv->FillRect(rect);
    }
    // The canvas font colour on entry is saved, because Assign below replaces it with the cell
    // font's colour. It is restored only for selected cells.
    const TColor selText = cv->Font()->GetColor();
    cv->Font()->Assign(FontOf(col, row));
    if (state.Contains(TGridDrawStateItem::gdSelected)) cv->Font()->SetColor(selText);
    const std::string& text = Cells(col, row);
    int x = rect.Left + 2;
    // Left alignment pads 2 pixels. Example for centred text: Left 10, Width 100 and text width 40
    // give x = 10 + 30 = 40.
    switch (AlignCell(col, row)) {
    case TAlignment::taRightJustify:
        x = rect.Right - 2 - cv->TextWidth(text);
        break;
    case TAlignment::taCenter:
        x = rect.Left + (rect.Width() - cv->TextWidth(text)) / 2;
        break;
    default:
        break;
    }
    // A clear brush keeps TextRect from repainting the background that was just filled. The solid
    // style is restored before the base call.
    cv->Brush()->SetStyle(TBrushStyle::bsClear);
    cv->TextRect(rect, x, rect.Top + 2, text);
    cv->Brush()->SetStyle(TBrushStyle::bsSolid);
    // The base DrawCell runs last, after the text is drawn.
    TDrawGrid::DrawCell(col, row, rect, state);
}

} // namespace vcl
