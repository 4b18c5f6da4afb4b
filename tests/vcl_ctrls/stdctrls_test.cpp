/*
 * Tests the standard controls headlessly against their model: the memo's lines and caret,
 * radio-button exclusivity and mnemonics, combo and list box selection, and how values read from a
 * form resource settle. Each test builds controls owned and parented by one fixture form, which
 * the fixture deletes afterwards. Events go to a log object whose entries hold the handler kind
 * and the sender's component name, so the expected vectors check call order as well as calls.
 */
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;

namespace {

// Records events by name, in order.
struct Log : TObject {
    std::vector<std::string> Events;
    void Click(TObject* s) { Events.push_back("click " + Name(s)); }
    void Change(TObject* s) { Events.push_back("change " + Name(s)); }
    void Select(TObject* s) { Events.push_back("select " + Name(s)); }
    void DropDown(TObject* s) { Events.push_back("dropdown " + Name(s)); }
    // Casts every sender to TComponent for its name; every sender here is a control made through
    // the fixture, so the cast holds.
    static std::string Name(TObject* s) { return static_cast<TComponent*>(s)->Name(); }
};

struct StdFixture : ::testing::Test {
    ~StdFixture() override { delete Form; }
    // Creates a control owned by Form, so the destructor's delete frees it, and parents it to the
    // given container or else to the form; radio buttons group by this parent.
    template <class C> C* Make(const char* name, TWinControl* parent = nullptr) {
        auto* c = new C(Form);
        c->SetName(name);
        c->SetParent(parent ? parent : Form);
        return c;
    }
    // Made with no owner, once per test, and deleted by the destructor.
    TForm* Form = new TForm(nullptr);
    Log L;
};

TEST_F(StdFixture, MemoLinesAndTextAreOneText) {
    auto* memo = Make<TMemo>("Memo1");
    memo->Lines()->Add("one");
    memo->Lines()->Add("two");
    // Lines added one by one come back joined by CRLF.
    EXPECT_EQ(memo->Text(), "one\r\ntwo");
    // Text set whole keeps its mixed breaks on reading back, yet still splits into three lines.
    memo->SetText("a\nb\r\nc");
    ASSERT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Get(2), "c");
    EXPECT_EQ(memo->Text(), "a\nb\r\nc");

    // The caret by line and column: a line break counts two characters, as in the window.
    memo->SetText("ab\r\ncd\r\nef");
    memo->SetSelStart(5);
    EXPECT_EQ(memo->CaretPos(), (TPoint{1, 1}));
    memo->SetCaretPos({9, 2});
    EXPECT_EQ(memo->SelStart(), 10);
    EXPECT_EQ(memo->CaretPos(), (TPoint{2, 2}));

    char32_t ret = U'\r';
    // With WantReturns off, KeyPress zeroes the Enter character instead of inserting a break.
    memo->SetWantReturns(false);
    memo->KeyPress(ret);
    EXPECT_EQ(ret, 0u); // left to the form's default button
}

TEST_F(StdFixture, RadioButtonsOfOneParentAreExclusive) {
    auto* group = Make<TGroupBox>("Group");
    auto* a = Make<TRadioButton>("A", group);
    auto* b = Make<TRadioButton>("B", group);
    auto* outside = Make<TRadioButton>("Outside");
    for (auto* r : {a, b, outside})
        r->SetOnClick(rtl::MethodOf<&Log::Click>(&L));
    // Outside has the form as parent, not the group, so checking A later leaves it checked.
    outside->SetChecked(true);
    a->SetChecked(true);
    // ButtonClicked acts as a user click: B becomes checked and A, its sibling in the group, is
    // cleared.
    b->ButtonClicked();
    b->ButtonClicked(); // already checked: no second click
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(outside->Checked());
    // Only the checked button of a group keeps a tab stop.
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop());
    // Checking an unchecked button from code fires OnClick too, so the log holds one entry per
    // newly checked button.
    EXPECT_EQ(L.Events, (std::vector<std::string>{"click Outside", "click A", "click B"}));

    // The ampersand makes "a" the mnemonic; on the shown form DialogChar finds the button, checks
    // it and makes it the active control.
    a->SetCaption("&Alpha");
    Form->Show();
    EXPECT_TRUE(Form->DialogChar(U'a'));
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(Form->ActiveControl(), a);
}

TEST_F(StdFixture, ComboBoxRunsEventsForTheUserOnly) {
    auto* combo = Make<TComboBox>("Combo");
    combo->SetOnChange(rtl::MethodOf<&Log::Change>(&L));
    combo->SetOnClick(rtl::MethodOf<&Log::Click>(&L));
    combo->SetOnDropDown(rtl::MethodOf<&Log::DropDown>(&L));
    combo->Items()->SetCommaText("red,green,blue");

    // Changes made by code fire none of the handlers; the log stays empty until the user calls
    // below.
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "green");
    // Text equal to an item selects it; other text clears the index but stays as typed, and index
    // 7, past the three items, reads back as -1 without throwing.
    combo->SetText("blue");
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->SetText("purple");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "purple");
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(L.Events.empty());

    // OnSelect is attached only after UserSelect, so the one select in the log comes from the Down
    // key, which fires click before select.
    combo->UserSelect(0);
    combo->SetOnSelect(rtl::MethodOf<&Log::Select>(&L));
    uint16_t down = VK_DOWN;
    combo->KeyDown(down, {});
    combo->UserInput("gr");
    // Opening the list fires OnDropDown and leaves the typed text as it is.
    combo->SetDroppedDown(true);
    EXPECT_EQ(combo->Text(), "gr");
    EXPECT_EQ(L.Events,
              (std::vector<std::string>{"click Combo", "change Combo", "click Combo",
                                        "select Combo", "change Combo", "dropdown Combo"}));
}

TEST_F(StdFixture, DropDownListTakesOnlyItsItems) {
    auto* combo = Make<TComboBox>("Combo");
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    combo->Items()->SetCommaText("Alpha,Beta");
    // In this style text is matched to an item regardless of case and replaced by the item's own
    // spelling; unmatched text clears both index and text.
    combo->SetText("beta");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "Beta");
    combo->SetText("gamma");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    combo->UserInput("Alpha"); // no edit to type in
    EXPECT_EQ(combo->ItemIndex(), -1);

    combo->SetItemIndex(1);
    // Deleting item 0 shifts "Beta" from 1 to 0.
    combo->Items()->Delete(0);
    EXPECT_EQ(combo->ItemIndex(), 0); // the selection follows its item
    combo->Items()->Clear();
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");

    // Sorting moves "b" from position 0 to 1, and the index follows it.
    combo->Items()->SetCommaText("b,c,a");
    combo->SetItemIndex(0);
    combo->SetSorted(true);
    EXPECT_EQ(combo->Items()->CommaText(), "a,b,c");
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(StdFixture, ListBoxSelection) {
    auto* list = Make<TListBox>("List");
    list->Items()->SetCommaText("a,b,c,d");
    list->SetItemIndex(1);
    // Without MultiSelect, selecting 2 drops 1.
    list->SetItemIndex(2);
    EXPECT_FALSE(list->Selected(1));
    EXPECT_TRUE(list->Selected(2));
    list->SetMultiSelect(true);
    // With Ctrl held each user selection adds to the set: 2 kept from before plus 0 and 3 makes
    // three.
    list->UserSelect(0, TShiftState{TShiftStateItem::ssCtrl});
    list->UserSelect(3, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_EQ(list->SelCount(), 3);
    // Four items give indices 0 to 3, so 4 throws.
    EXPECT_THROW(list->Selected(4), rtl::EListError);
}

TEST_F(StdFixture, ResourcesFillListsAndSelectAfterReading) {
    // ItemIndex comes before Items in the resource, yet the combo ends on item 1, so the index is
    // applied once the items are read. R1 and R2 share the form as parent and both say Checked, so
    // the later one wins.
    ReadFormResource(Form, R"(object Form1: TForm
  object Combo: TComboBox
    Style = csDropDownList
    ItemIndex = 1
    Items.Strings = (
      '一'
      '二')
  end
  object Memo: TMemo
    WordWrap = False
    ScrollBars = ssVertical
    Lines.Strings = (
      'first'
      'second')
  end
  object R1: TRadioButton
    Checked = True
  end
  object R2: TRadioButton
    Checked = True
  end
end
)",
                     "Form1.dfm");
    auto* combo = static_cast<TComboBox*>(Form->FindComponent("Combo"));
    auto* memo = static_cast<TMemo*>(Form->FindComponent("Memo"));
    ASSERT_TRUE(combo && memo);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "二");
    EXPECT_EQ(memo->Text(), "first\r\nsecond");
    EXPECT_EQ(memo->ScrollBars(), TScrollStyle::ssVertical);
    EXPECT_FALSE(static_cast<TRadioButton*>(Form->FindComponent("R1"))->Checked());
    EXPECT_TRUE(static_cast<TRadioButton*>(Form->FindComponent("R2"))->Checked());
}

} // namespace
