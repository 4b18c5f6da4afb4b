/*
 * Picks one phrase from a list narrowed by a filter box. FPhrases holds every phrase given to
 * Setup, and ApplyFilter rebuilds FShown and refills the list from it, so list row r stands for
 * FPhrases[FShown[r]]. Keys move the cursor, choose or cancel, and typing while the list has focus
 * edits the filter. ShowPhraseWindow runs the form modally and answers Answer.
 */
#include "suite/workcenter/PhraseWindow.h"

#include "platform/vcl/StdCtrls.h"
#include "suite/workcenter/LookupWindows.h"
#include "suite/workcenter/PickerText.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace workcenter {

using namespace vcl;

RTL_BEGIN_CLASS(TfrmPhrase, TForm)
RTL_END_CLASS

namespace {
// Rows that one PgUp or PgDn moves, passed to detail::ListMove.
constexpr int kPage = 10;
} // namespace

TfrmPhrase::TfrmPhrase(TComponent* owner) : TForm(owner) {
    detail::SetupPickerWindow(*this, "frmPhrase", "常用语", TFormBorderStyle::bsSizeable, 360, 300);

    pnlFilter = detail::AddBand(*this, "pnlFilter", 32, TAlign::alTop);
    detail::AddSearchBox(*this, pnlFilter, "lblFilter", "edFilter", 290, lblFilter, edFilter);
    edFilter->SetOnChange(rtl::MethodOf<&TfrmPhrase::edFilterChange>(this));

    pnlButtons = detail::AddBand(*this, "pnlButtons", 38, TAlign::alBottom);
    detail::AddOkCancel(*this, pnlButtons, btnOk, btnCancel, 360 - 168, 7, 75, true);
    btnOk->SetOnClick(rtl::MethodOf<&TfrmPhrase::btnOkClick>(this));

    lbPhrases = Create<TListBox>(this);
    lbPhrases->SetName("lbPhrases");
    lbPhrases->SetParent(this);
    lbPhrases->SetAlign(TAlign::alClient);
    lbPhrases->SetTabStop(true);
    lbPhrases->SetColor(int(clWindow));
    lbPhrases->SetOnDblClick(rtl::MethodOf<&TfrmPhrase::lbPhrasesDblClick>(this));

    // Filter, then list, then buttons, so Tab walks the window top to bottom.
    pnlFilter->SetTabOrder(0);
    lbPhrases->SetTabOrder(1);
    pnlButtons->SetTabOrder(2);
    SetActiveControl(edFilter);
}

void TfrmPhrase::Setup(const std::string& caption, const std::vector<std::string>& phrases) {
    if (!caption.empty()) SetCaption(caption);
    FPhrases = phrases;
    ApplyFilter();
}

void TfrmPhrase::edFilterChange(rtl::TObject*) {
    ApplyFilter();
}

void TfrmPhrase::ApplyFilter() {
    // The filter and each phrase both go through detail::Folded, so they are compared in the same
    // form; an empty filter after trimming keeps every phrase.
    const std::string text = detail::Folded(detail::Trimmed(edFilter->Text()));
    FShown.clear();
    for (size_t i = 0; i < FPhrases.size(); ++i)
        if (text.empty() || detail::Folded(FPhrases[i]).find(text) != std::string::npos)
            FShown.push_back(i);
    TStrings* items = lbPhrases->Items();
    items->BeginUpdate();
    items->Clear();
    for (size_t i : FShown)
        items->Add(FPhrases[i]);
    items->EndUpdate();
    // Puts the cursor on the first listed phrase so Enter works at once; with no rows nothing is
    // selected.
    MoveTo(0);
}

void TfrmPhrase::MoveTo(int position) {
    if (FShown.empty()) return;
    // With 3 rows, 7 becomes 2 and -1 becomes 0.
    lbPhrases->SetItemIndex(std::clamp(position, 0, int(FShown.size()) - 1));
}

std::string TfrmPhrase::Answer() const {
    const int i = lbPhrases->ItemIndex();
    // For example, FShown {2, 5} with row 1 selected answers FPhrases[5].
    return i >= 0 && size_t(i) < FShown.size() ? FPhrases[FShown[size_t(i)]] : std::string();
}

void TfrmPhrase::Choose() {
    if (lbPhrases->ItemIndex() < 0) return; // nothing listed: the window stays
    SetModalResult(mrOk);
}

void TfrmPhrase::btnOkClick(rtl::TObject*) {
    Choose();
}

void TfrmPhrase::lbPhrasesDblClick(rtl::TObject*) {
    Choose();
}

void TfrmPhrase::KeyDown(uint16_t& key, TShiftState shift) {
    TForm::KeyDown(key, shift);
    // Other focused controls, such as the buttons, keep their own keys.
    if (ActiveControl() != edFilter && ActiveControl() != lbPhrases) return;
    const int pos = lbPhrases->ItemIndex();
    // A movement key is consumed so the focused control does not handle it too.
    if (long target; detail::ListMove(key, pos, kPage, long(FShown.size()), target)) {
        MoveTo(int(target));
        key = 0;
        return;
    }
    switch (key) {
    case VK_RETURN:
        if (!shift.Empty()) return;
        Choose();
        break;
    case VK_ESCAPE:
        SetModalResult(mrCancel);
        break;
    default:
        return;
    }
    key = 0;
}

void TfrmPhrase::KeyPress(char32_t& key) {
    TForm::KeyPress(key);
    // Backspace drops a character and a typed character is appended to the filter text; any other
    // key passes on.
    if (ActiveControl() != lbPhrases) return;
    std::string text = edFilter->Text();
    if (key == U'\b')
        detail::DropLastChar(text);
    else if (detail::IsTypedChar(key))
        rtl::AppendUtf8(text, key);
    else
        return;
    key = 0;
    // Focus moves first, so further typing lands in the box directly.
    edFilter->SetFocus();
    edFilter->UserInput(text);
}

// ---------------------------------------------------------------------------------------------

std::string ShowPhraseWindow(const std::string& caption, const std::vector<std::string>& phrases) {
    return detail::RunPicker<TfrmPhrase>([&](TfrmPhrase& form) { form.Setup(caption, phrases); });
}

} // namespace workcenter
