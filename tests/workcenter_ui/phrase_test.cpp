// The phrase picker: filter, keys, cancel.
#include "suite/workcenter/LookupWindows.h"
#include "suite/workcenter/PhraseWindow.h"
#include "tests/workcenter_ui/PickerFixture.h"

#include "platform/vcl/StdCtrls.h"

using namespace vcl;
using namespace picker_test;
using workcenter::TfrmPhrase;

namespace {

// Three phrases (1, 3 and 4) contain the filter text; one is Latin, for case-blind matching.
const std::vector<std::string> kPhrases = {"货款已收", "客户倒闭", "Bad debt written off",
                                           "无法联系客户", "客户破产清算"};

class PhrasePicker : public HeadlessPicker {};

// Down stops on the last shown phrase. Home then Down reaches the second shown phrase, index 3.
TEST_F(PhrasePicker, FilterNarrowsAndEnterAnswersThePhraseUnderTheCursor) {
    OnModal<TfrmPhrase>([](TfrmPhrase& f) {
        EXPECT_EQ(f.Caption(), "常用语");
        EXPECT_EQ(f.lbPhrases->Items()->Count(), 5);
        f.edFilter->UserInput("客户");
        EXPECT_EQ(f.Shown(), (std::vector<size_t>{1, 3, 4}));
        EXPECT_EQ(f.Answer(), "客户倒闭");
        Key(f.edFilter, VK_DOWN);
        Key(f.edFilter, VK_DOWN);
        Key(f.edFilter, VK_DOWN); // stays on the last
        EXPECT_EQ(f.Answer(), "客户破产清算");
        Key(f.edFilter, kHome);
        Key(f.edFilter, VK_DOWN);
        Key(f.edFilter, VK_RETURN);
    });
    EXPECT_EQ(workcenter::ShowPhraseWindow("", kPhrases), "无法联系客户");
}

// 'B' typed in the list moves to the filter box. A character sent to the box directly is left to
// its view. "B" matches only the Latin phrase, ignoring case.
TEST_F(PhrasePicker, LettersMatchWithoutCaseAndTypingInTheListFilters) {
    OnModal<TfrmPhrase>([](TfrmPhrase& f) {
        f.lbPhrases->SetFocus();
        Char(f.lbPhrases, U'B');
        Char(f.edFilter, U'x'); // the box's own typing is its view's
        EXPECT_EQ(f.ActiveControl(), f.edFilter);
        EXPECT_EQ(f.edFilter->Text(), "B");
        EXPECT_EQ(f.Shown(), std::vector<size_t>{2});
        f.lbPhrases->DblClick();
    });
    EXPECT_EQ(workcenter::ShowPhraseWindow("摘要", kPhrases), "Bad debt written off");
}

// Return with nothing shown, or an empty phrase list, answers "".
TEST_F(PhrasePicker, CancelOrNothingToChooseAnswersEmpty) {
    OnModal<TfrmPhrase>([](TfrmPhrase& f) {
        f.edFilter->UserInput("没有这句");
        Key(f.edFilter, VK_RETURN);
        EXPECT_EQ(f.ModalResult(), mrNone);
        Key(f.edFilter, VK_ESCAPE);
    });
    EXPECT_EQ(workcenter::ShowPhraseWindow("", kPhrases), "");
    OnModal<TfrmPhrase>([](TfrmPhrase& f) { Key(f.edFilter, VK_RETURN); });
    EXPECT_EQ(workcenter::ShowPhraseWindow("", {}), "");
}

} // namespace
