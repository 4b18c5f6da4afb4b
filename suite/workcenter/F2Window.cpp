/*
 * A lookup form that lists a request's rows in a draw grid and narrows them as the search box
 * changes. Setup keeps a pointer to the request, precomputes each cell's case-folded text into
 * FFolded and sizes the columns and window. ApplyFilter turns the search text into FShown, the
 * request-row indexes in display order. Grid row r draws FShown[r-1]; row 0 is the caption header.
 * In multi-select mode column 0 holds tick boxes, and FTicked and FTickCount follow the ticks by
 * request-row index, so a tick survives refiltering. Answer gives the ticked rows, or else the row
 * under the cursor.
 */
#include "suite/workcenter/F2Window.h"

#include "suite/workcenter/PickerText.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdio>

namespace workcenter {

using namespace vcl;
using detail::DropLastChar;
using detail::Folded;
using detail::IsTypedChar;
using detail::Trimmed;

RTL_BEGIN_CLASS(TfrmF2Window, TForm)
RTL_END_CLASS

namespace {

constexpr int kTickWidth = 22, kMinColumn = 40, kMaxColumn = 360;

// How wide a text reads: one for an ASCII character, two for a Chinese one. Measuring every
// cell with the font would cost more than the window may take to open.
size_t DisplayUnits(const std::string& s) {
    size_t units = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = uint8_t(s[i]);
        // The lead byte of a UTF-8 sequence gives its length. "é" (two bytes) counts as 1 unit,
        // and a three-byte CJK character counts as 2.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += len >= 3 ? 2 : 1;
        i += len;
    }
    return units;
}

} // namespace

TfrmF2Window::TfrmF2Window(TComponent* owner) : TForm(owner) {
    detail::SetupPickerWindow(*this, "frmF2Window", "查询", TFormBorderStyle::bsSizeable, 480, 400);

    pnlSearch = detail::AddBand(*this, "pnlSearch", 32, TAlign::alTop);
    detail::AddSearchBox(*this, pnlSearch, "lblSearch", "edSearch", 410, lblSearch, edSearch);
    edSearch->SetOnChange(rtl::MethodOf<&TfrmF2Window::edSearchChange>(this));

    pnlButtons = detail::AddBand(*this, "pnlButtons", 38, TAlign::alBottom);
    lblCount = Create<TLabel>(this);
    lblCount->SetName("lblCount");
    lblCount->SetParent(pnlButtons);
    lblCount->SetBounds(8, 13, 220, 14);
    detail::AddOkCancel(*this, pnlButtons, btnOk, btnCancel, 480 - 168, 7, 75, true);
    btnOk->SetOnClick(rtl::MethodOf<&TfrmF2Window::btnOkClick>(this));

    grdRows = Create<TDrawGrid>(this);
    grdRows->SetName("grdRows");
    grdRows->SetParent(this);
    grdRows->SetAlign(TAlign::alClient);
    grdRows->SetTabStop(true);
    grdRows->SetColor(int(clWindow));
    grdRows->SetFixedCols(0);
    grdRows->SetOptions({TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine,
                         TGridOption::goVertLine, TGridOption::goHorzLine,
                         TGridOption::goRowSelect});
    grdRows->SetOnDrawCell(rtl::MethodOf<&TfrmF2Window::grdRowsDrawCell>(this));
    grdRows->SetOnMouseDown(rtl::MethodOf<&TfrmF2Window::grdRowsMouseDown>(this));
    grdRows->SetOnDblClick(rtl::MethodOf<&TfrmF2Window::grdRowsDblClick>(this));

    // Tab order: the search box, the list, the buttons.
    edSearch->SetTabOrder(0);
    pnlSearch->SetTabOrder(0);
    grdRows->SetTabOrder(1);
    pnlButtons->SetTabOrder(2);
    SetActiveControl(edSearch);
}

void TfrmF2Window::Setup(const TLookupRequest& request) {
    FRequest = &request;
    FMulti = request.MultiSelect;
    if (!request.Caption.empty()) SetCaption(request.Caption);
    const size_t columns = request.Columns.size();
    // Ticks are indexed by request row, not by listed position, and are all cleared on each Setup.
    FTicked.assign(request.Rows.size(), false);
    FTickCount = 0;
    FFolded.clear();
    FFolded.reserve(request.Rows.size());
    for (const auto& row : request.Rows) {
        std::vector<std::string> folded;
        folded.reserve(columns);
        for (size_t c = 0; c < columns; ++c)
            folded.push_back(Folded(c < row.size() ? row[c] : std::string()));
        FFolded.push_back(std::move(folded));
    }

    // Column widths: as many characters as asked, else the widest text of the column (the
    // caption included), within bounds.
    TCanvas* canvas = grdRows->Canvas();
    canvas->Font()->Assign(grdRows->Font());
    // A digit's width is at least 1, so a declared width stays meaningful even when the font
    // measures "0" as zero.
    const int digit = std::max(1, canvas->TextWidth("0"));
    FWidths.assign(columns, kMinColumn);
    for (size_t c = 0; c < columns; ++c) {
        const TLookupColumn& col = request.Columns[c];
        int w;
        if (col.Width > 0) {
            w = col.Width * digit;
        } else {
            const std::string* widest = nullptr;
            size_t units = 0;
            for (const auto& row : request.Rows)
                if (c < row.size() && DisplayUnits(row[c]) > units)
                    units = DisplayUnits(row[c]), widest = &row[c];
            w = widest ? canvas->TextWidth(*widest) : 0;
        }
        w = std::max(w, canvas->TextWidth(col.Caption));
        // Example: Width 10 with 7-pixel digits gives 70; a 50-pixel caption leaves 70; adding the
        // 16-pixel margin gives 86, which is within 40 to 360.
        FWidths[c] = std::clamp(w + 16, kMinColumn, kMaxColumn);
    }
    const int th = canvas->TextHeight("国");
    grdRows->SetDefaultRowHeight(th + 5);
    // At least one grid column exists even with no data columns and no tick column; that lone
    // column gets 200 pixels below.
    grdRows->SetColCount(int(columns) + FirstDataCol() > 0 ? int(columns) + FirstDataCol() : 1);
    if (FMulti) grdRows->SetColWidths(0, kTickWidth);
    // The +1 per column allows for the grid line.
    int total = FMulti ? kTickWidth + 1 : 0;
    for (size_t c = 0; c < columns; ++c) {
        grdRows->SetColWidths(int(c) + FirstDataCol(), FWidths[c]);
        total += FWidths[c] + 1;
    }
    if (columns == 0) grdRows->SetColWidths(0, 200);
    // The window fits the columns, within the screen.
    const int width = std::clamp(total + 8, 380, std::max(380, Screen().Width - 80));
    // The search band (32) and button band (38) plus 17 lines of th+6 (row height th+5 plus a grid
    // line). For th = 16 that is 450, capped to the screen height less 120 but not below 240.
    const int height = 32 + 38 + (th + 6) * 17 + 6;
    SetClientSize(width, std::min(height, std::max(240, Screen().Height - 120)));
    // Recentres with the final size, as the form was centred before Setup resized it.
    if (!Visible() && Position() == TPosition::poScreenCenter)
        SetBounds((Screen().Width - Width()) / 2, (Screen().Height - Height()) / 2, Width(),
                  Height());

    edSearch->SetText(request.InitialFilter); // runs the filter through OnChange
    // With an empty filter the list is filled here; a non-empty one has already been applied by
    // the assignment above.
    if (request.InitialFilter.empty()) ApplyFilter();
}

void TfrmF2Window::edSearchChange(rtl::TObject*) {
    ApplyFilter();
}

void TfrmF2Window::ApplyFilter() {
    if (!FRequest) return;
    // The search text is trimmed and folded the same way as FFolded, so matching ignores ASCII
    // case.
    const std::string text = Folded(Trimmed(edSearch->Text()));
    const size_t n = FFolded.size();
    FShown.clear();
    if (text.empty()) {
        FShown.resize(n);
        for (size_t i = 0; i < n; ++i)
            FShown[i] = i;
    } else {
        // The key column's matches lead: those that start with the text, then those that
        // hold it; then rows where another column holds it. Each group keeps the catalogue's
        // order.
        const size_t key = FRequest->KeyColumn;
        std::vector<size_t> keyHolds, otherHolds;
        for (size_t i = 0; i < n; ++i) {
            const std::vector<std::string>& row = FFolded[i];
            if (key < row.size()) {
                // Example with text "ab": a key cell "abc" leads, "xab" follows in keyHolds, and a
                // row whose only "ab" is in another column goes to otherHolds.
                const size_t at = row[key].find(text);
                if (at == 0) {
                    FShown.push_back(i);
                    continue;
                }
                if (at != std::string::npos) {
                    keyHolds.push_back(i);
                    continue;
                }
            }
            for (size_t c = 0; c < row.size(); ++c)
                if (c != key && row[c].find(text) != std::string::npos) {
                    otherHolds.push_back(i);
                    break;
                }
        }
        FShown.insert(FShown.end(), keyHolds.begin(), keyHolds.end());
        FShown.insert(FShown.end(), otherHolds.begin(), otherHolds.end());
    }
    // One header row plus the listed rows, but at least one data line so the grid never has only
    // its fixed row; that blank line is painted by the draw handler.
    grdRows->SetRowCount(std::max<int>(2, int(FShown.size()) + 1));
    grdRows->SetTopRow(1);
    // Each new filter puts the cursor on the first listed row; MoveTo does nothing when nothing is
    // listed.
    MoveTo(0);
    grdRows->Invalidate();
    ShowCount();
}

void TfrmF2Window::ShowCount() {
    char buf[96];
    if (FMulti)
        std::snprintf(buf, sizeof buf, "显示 %zu / %zu 笔，已选 %zu 笔", FShown.size(),
                      FFolded.size(), FTickCount);
    else
        std::snprintf(buf, sizeof buf, "显示 %zu / %zu 笔", FShown.size(), FFolded.size());
    lblCount->SetCaption(buf);
}

std::size_t TfrmF2Window::Current() const {
    // Grid row 1 is the first listed row, so the header row or a row past FShown yields npos.
    const int pos = grdRows->Row() - 1;
    return pos >= 0 && size_t(pos) < FShown.size() ? FShown[size_t(pos)] : std::string::npos;
}

int TfrmF2Window::ColumnWidth(std::size_t column) const {
    return column < FWidths.size() ? FWidths[column] : 0;
}

void TfrmF2Window::MoveTo(long position) {
    if (FShown.empty()) return;
    position = std::clamp<long>(position, 0, long(FShown.size()) - 1);
    grdRows->FocusCell(FirstDataCol(), int(position) + 1, true);
}

void TfrmF2Window::Toggle(std::size_t row) {
    // row is a request-row index; out-of-range indexes and single-select mode are ignored.
    if (!FMulti || row >= FTicked.size()) return;
    FTicked[row] = !FTicked[row];
    if (FTicked[row])
        ++FTickCount;
    else
        --FTickCount;
    grdRows->Invalidate();
    ShowCount();
}

std::vector<std::size_t> TfrmF2Window::Answer() const {
    std::vector<std::size_t> rows;
    // In multi mode with nothing ticked, the answer falls back to the cursor row, as in single
    // mode.
    if (FMulti && FTickCount > 0) {
        for (size_t i = 0; i < FTicked.size(); ++i)
            if (FTicked[i]) rows.push_back(i);
        return rows;
    }
    if (Current() != std::string::npos) rows.push_back(Current());
    return rows;
}

void TfrmF2Window::Choose() {
    // With nothing listed Answer is empty, so OK, Enter or a double click leaves the window open.
    if (Answer().empty()) return; // nothing listed: the window stays
    SetModalResult(mrOk);
}

void TfrmF2Window::btnOkClick(rtl::TObject*) {
    Choose();
}

void TfrmF2Window::grdRowsDblClick(rtl::TObject*) {
    Choose();
}

void TfrmF2Window::grdRowsMouseDown(rtl::TObject*, TMouseButton button, TShiftState shift, int x,
                                    int y) {
    // Double clicks are left to the OnDblClick handler so the second click doesn't toggle the row
    // back; clicks on the header or the blank line are ignored.
    if (button != TMouseButton::mbLeft || shift.Contains(TShiftStateItem::ssDouble)) return;
    const TGridCoord cell = grdRows->MouseCoord(x, y);
    if (cell.Y < 1 || size_t(cell.Y - 1) >= FShown.size()) return;
    // Ctrl+click, or a click on the tick, ticks the row; the grid then moves to it.
    if (FMulti && (shift.Contains(TShiftStateItem::ssCtrl) || cell.X == 0))
        Toggle(FShown[size_t(cell.Y - 1)]);
}

void TfrmF2Window::KeyDown(uint16_t& key, TShiftState shift) {
    TForm::KeyDown(key, shift);
    // The buttons keep their own keys; the search box and the list share these.
    if (ActiveControl() != edSearch && ActiveControl() != grdRows) return;
    const long pos = grdRows->Row() - 1;
    const long page = std::max(1, grdRows->VisibleRowCount());
    // When ListMove recognises a movement key it gives a target position, which MoveTo clamps; the
    // key is then consumed.
    if (long target; detail::ListMove(key, pos, page, long(FShown.size()), target)) {
        MoveTo(target);
        key = 0;
        return;
    }
    switch (key) {
    case VK_RETURN:
        // Enter with any modifier is left to the form.
        if (!shift.Empty()) return;
        Choose();
        break;
    case VK_ESCAPE:
        SetModalResult(mrCancel);
        break;
    case VK_SPACE:
        // Space ticks only in multi mode and only when a row is under the cursor; otherwise it
        // passes through.
        if (!FMulti || Current() == std::string::npos) return;
        Toggle(Current());
        break;
    default:
        return;
    }
    key = 0;
}

void TfrmF2Window::KeyPress(char32_t& key) {
    TForm::KeyPress(key);
    // Typing anywhere but on a button goes on in the search box.
    if (ActiveControl() == edSearch || ActiveControl() != grdRows) return;
    std::string text = edSearch->Text();
    if (key == U'\b') {
        DropLastChar(text);
    } else if (IsTypedChar(key)) {
        rtl::AppendUtf8(text, key);
    } else {
        return;
    }
    // The key is consumed so the grid doesn't treat it too; focus moves to the search box, which
    // gets the edited text, and its change event refilters.
    key = 0;
    edSearch->SetFocus();
    edSearch->UserInput(text);
}

void TfrmF2Window::grdRowsDrawCell(rtl::TObject*, int col, int row, const TRect& rect,
                                   TGridDrawState state) {
    if (!FRequest) return;
    TCanvas* canvas = grdRows->Canvas();
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    const bool tickCol = FMulti && col == 0;
    // In multi mode, column 0 gives a wrapped-around index here, but every use of it is guarded by
    // tickCol or a bounds check.
    const size_t column = size_t(col - FirstDataCol());
    if (row == 0) {
        if (tickCol || column >= FRequest->Columns.size()) return;
        const TLookupColumn& c = FRequest->Columns[column];
        TRect r{rect.Left + 4, rect.Top, rect.Right - 4, rect.Bottom};
        DrawTextRect(*canvas, c.Caption, r,
                     (c.RightAlign ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE |
                         DT_NOPREFIX);
        return;
    }
    const size_t pos = size_t(row - 1);
    if (pos >= FShown.size()) {
        // The empty line of an empty list shows no selection.
        canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(TColor(uint32_t(grdRows->Color())));
        canvas->FillRect(rect);
        return;
    }
    const size_t index = FShown[pos];
    if (tickCol) {
        // A check box, ticked or not.
        const int s = 11, x = (rect.Left + rect.Right - s) / 2,
                  y = (rect.Top + rect.Bottom - s) / 2;
        canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(clWindow);
        canvas->FillRect({x, y, x + s, y + s});
        canvas->Brush()->SetColor(clBtnShadow);
        canvas->FrameRect({x, y, x + s, y + s});
        if (FTicked[index]) {
            canvas->Pen()->SetColor(clWindowText);
            // Three strokes one pixel apart draw a check mark three pixels thick.
            for (int d = 0; d < 3; ++d) {
                canvas->MoveTo(x + 2, y + 4 + d);
                canvas->LineTo(x + 4, y + 6 + d);
                canvas->LineTo(x + 9, y + 1 + d);
            }
        }
        return;
    }
    const std::vector<std::string>& cells = FRequest->Rows[index];
    if (column >= cells.size()) return;
    const bool right = column < FRequest->Columns.size() && FRequest->Columns[column].RightAlign;
    // Outside the cursor row, a ticked row's text is drawn in the highlight colour.
    if (FMulti && FTicked[index] && !state.Contains(TGridDrawStateItem::gdSelected))
        canvas->Font()->SetColor(clHighlight); // ticked rows stand out off the cursor too
    TRect r{rect.Left + 4, rect.Top, rect.Right - 4, rect.Bottom};
    DrawTextRect(*canvas, cells[column], r,
                 (right ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX |
                     DT_END_ELLIPSIS);
}

// ---------------------------------------------------------------------------------------------

std::vector<std::size_t> ShowLookupWindow(const TLookupRequest& request) {
    // RunPicker is handed Setup to run on the form; the request is captured by reference, so it
    // lives for the whole call, as the form's pointer to it requires.
    return detail::RunPicker<TfrmF2Window>([&](TfrmF2Window& form) { form.Setup(request); });
}

} // namespace workcenter
