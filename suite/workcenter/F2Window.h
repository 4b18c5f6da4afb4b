// The lookup window over a catalogue: a search box over a list of the catalogue's rows, the
// list narrowed as the user types. Worked from the keyboard: typing goes to the search box,
// Up/Down/PgUp/PgDn/Home/End move in the list, Enter chooses, Escape cancels; with multiple
// selection Space (or Ctrl+click) ticks rows and Enter answers every ticked row.
#pragma once

#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h" // the draw-cell event's state set
#include "suite/workcenter/LookupWindows.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vcl {
class TEdit;
class TLabel;
class TButton;
class TPanel;
} // namespace vcl

namespace workcenter {

class TfrmF2Window : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmF2Window, vcl::TForm)
public:
    explicit TfrmF2Window(vcl::TComponent* owner);

    // Lists the request's rows (the request must outlive the form) and types its initial
    // filter.
    void Setup(const TLookupRequest& request);

    // The rows listed under the current filter, as indexes into the request's rows.
    const std::vector<std::size_t>& Shown() const { return FShown; }
    // The row under the cursor (an index into the request's rows); npos when none is listed.
    std::size_t Current() const;
    bool Ticked(std::size_t row) const { return row < FTicked.size() && FTicked[row]; }
    // What Enter answers: the ticked rows in the catalogue's order, else the current row.
    std::vector<std::size_t> Answer() const;
    // The width of a column in pixels, as laid out from its contents.
    int ColumnWidth(std::size_t column) const;

    void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
    void KeyPress(char32_t& key) override;

    vcl::TPanel* pnlSearch = nullptr;
    vcl::TLabel* lblSearch = nullptr;
    vcl::TEdit* edSearch = nullptr;
    vcl::TDrawGrid* grdRows = nullptr;
    vcl::TPanel* pnlButtons = nullptr;
    vcl::TLabel* lblCount = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;

private:
    void edSearchChange(rtl::TObject* Sender);
    void grdRowsDrawCell(rtl::TObject* Sender, int ACol, int ARow, const vcl::TRect& Rect,
                         vcl::TGridDrawState State);
    void grdRowsMouseDown(rtl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                          int X, int Y);
    void grdRowsDblClick(rtl::TObject* Sender);
    void btnOkClick(rtl::TObject* Sender);

    void ApplyFilter();
    void MoveTo(long position); // a position in the listed rows, clamped
    void Toggle(std::size_t row);
    void Choose();
    void ShowCount();
    int FirstDataCol() const { return FMulti ? 1 : 0; }

    const TLookupRequest* FRequest = nullptr;
    bool FMulti = false;
    std::vector<std::vector<std::string>> FFolded; // the rows' texts with ASCII letters lowered
    std::vector<std::size_t> FShown;
    std::vector<bool> FTicked;
    std::size_t FTickCount = 0;
    std::vector<int> FWidths;
};

} // namespace workcenter
