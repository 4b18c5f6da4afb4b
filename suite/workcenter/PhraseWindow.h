// The phrase picker: the user's phrases in a list under a filter box. Typing narrows the list,
// Up/Down/PgUp/PgDn/Home/End move in it, Enter (or a double click) chooses, Escape cancels.
#pragma once

#include "platform/vcl/Forms.h"

#include <string>
#include <vector>

namespace vcl {
class TEdit;
class TListBox;
class TPanel;
class TLabel;
class TButton;
} // namespace vcl

namespace workcenter {

class TfrmPhrase : public vcl::TForm {
    RTL_DECLARE_CLASS(TfrmPhrase, vcl::TForm)
public:
    explicit TfrmPhrase(vcl::TComponent* owner);
    void Setup(const std::string& caption, const std::vector<std::string>& phrases);
    // The phrase under the cursor; "" when the list is empty.
    std::string Answer() const;
    // The phrases listed under the filter, as indexes into the given phrases.
    const std::vector<std::size_t>& Shown() const { return FShown; }

    void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
    void KeyPress(char32_t& key) override;

    vcl::TPanel* pnlFilter = nullptr;
    vcl::TLabel* lblFilter = nullptr;
    vcl::TEdit* edFilter = nullptr;
    vcl::TListBox* lbPhrases = nullptr;
    vcl::TPanel* pnlButtons = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;

private:
    void edFilterChange(rtl::TObject* Sender);
    void lbPhrasesDblClick(rtl::TObject* Sender);
    void btnOkClick(rtl::TObject* Sender);
    void ApplyFilter();
    void MoveTo(int position);
    void Choose();

    std::vector<std::string> FPhrases;
    std::vector<std::size_t> FShown;
};

} // namespace workcenter
