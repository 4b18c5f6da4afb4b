/*
 * Exercises TSelectPanel, a captioned panel that edits a begin and end range or keeps a list of
 * chosen rows. It sits on the fixture's form beside a plain edit that can take the focus away. The
 * tests cover the three styles and the sizes they swap, the layout arithmetic, words and hints,
 * and the range ordering done on exit. They also cover masks, list rows, duplicates and sorting,
 * and the delete, clear and lookup buttons. Further tests check how events of the inner controls,
 * drags and docks included, reach the panel's own handlers. Recorder and DragRecorder log what the
 * panel reports, and inner controls are reached through the panel's public fields.
 */
#include "tests/components/Fixture.h"

#include "components/F2Button.h"
#include "components/SelectPnl.h"

#include "platform/vcl/Graphics.h"

#include "suite/rvres/RvRes.h"

#include <map>

using namespace vcl;
using namespace components;

namespace {

// Records what the panel tells.
struct Recorder : TObject {
    // Event names in order of arrival, so a test can compare a whole sequence.
    std::vector<std::string> Calls;
    TObject* Sender = nullptr;
    TObject* Target = nullptr;
    int X = -1, Y = -1;
    // Veto refuses a style change or a delete; Redirect makes StyleChanging swap the requested
    // style for RedirectTo.
    bool Veto = false;
    bool Redirect = false;
    TSelectStyle RedirectTo = TSelectStyle::sp_Range;

    // Logs before the panel decides: clearing accept stops the change, and changing next picks
    // another style.
    void StyleChanging(TObject*, TSelectStyle, TSelectStyle& next, bool& accept) {
        Calls.push_back("changing");
        if (Veto) accept = false;
        if (Redirect) next = RedirectTo;
    }
    // Logs the step as numbers: the first test sees "change 0>1" for sp_Range to sp_Discrete.
    void StyleChange(TObject*, TSelectStyle from, TSelectStyle to) {
        Calls.push_back("change " + std::to_string(int(from)) + ">" + std::to_string(int(to)));
    }
    void Notify(TObject* sender) {
        Sender = sender;
        Calls.push_back("notify");
    }
    // The panel arrives as parent and the editor the button looks up for arrives as sender, as
    // LookupButtonsAskTheFormForTheirEditor checks.
    void OpenWin(TObject* parent, TObject* sender) {
        Sender = parent;
        Target = sender;
        Calls.push_back("openwin");
    }
    // accept is the inverse of Veto, so one flag covers both answers.
    void Delete(TObject* sender, bool& accept) {
        Sender = sender;
        accept = !Veto;
    }
    void Mouse(TObject* sender, TMouseButton, TShiftState, int x, int y) {
        Sender = sender;
        X = x;
        Y = y;
    }
    void Key(TObject* sender, uint16_t&, TShiftState) { Sender = sender; }
};

// The panel gets a caption and left 8. Other, at y 250, exists only to take the focus when a test
// needs to leave the panel.
struct SelectPanelTest : ComponentsTest {
    SelectPanelTest() {
        Panel = new TSelectPanel(Form);
        Panel->SetParent(Form);
        Panel->SetCaption("客户编号");
        Panel->SetLeft(8);
        Other = new TEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(8, 250, 100, 21);
    }
    // Leaves the panel: the range is put in order.
    void Leave() {
        // Focus goes inside the panel first, so the move to Other is a real exit from it.
        Panel->edBegin->SetFocus();
        Other->SetFocus();
    }
    // Row captions in list order, the form the sort and duplicate checks compare.
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (int i = 0; i < Panel->Items()->Count(); ++i)
            out.push_back(Panel->Items()->Item(i)->Caption());
        return out;
    }
    TSelectPanel* Panel;
    TEdit* Other;
    Recorder Rec;
};

// The range look is 353 x 45 and the list looks are 200 x 105. Switching between the two groups
// keeps the previous size in OtherWidth and OtherHeight, so going back restores it.
TEST_F(SelectPanelTest, StylesShowTheirEditorsAndSwapSizesBetweenRangeAndListLooks) {
    Panel->SetOnStyleChanging(rtl::MethodOf<&Recorder::StyleChanging>(&Rec));
    Panel->SetOnStyleChange(rtl::MethodOf<&Recorder::StyleChange>(&Rec));
    EXPECT_EQ(Panel->Width(), 353);
    EXPECT_EQ(Panel->Height(), 45);
    EXPECT_FALSE(Panel->chkChoice->Visible());
    EXPECT_TRUE(Panel->pnlRange->Visible());
    EXPECT_FALSE(Panel->pnlList->Visible());
    EXPECT_TRUE(Panel->IsRangeMode());

    Panel->SetStyle(TSelectStyle::sp_Discrete);
    EXPECT_EQ(Rec.Calls, (std::vector<std::string>{"changing", "change 0>1"}));
    EXPECT_EQ(Panel->Width(), 200);
    EXPECT_EQ(Panel->Height(), 105);
    EXPECT_EQ(Panel->OtherWidth(), 353);
    EXPECT_EQ(Panel->OtherHeight(), 45);
    EXPECT_TRUE(Panel->pnlList->Visible());
    EXPECT_FALSE(Panel->pnlRange->Visible());
    EXPECT_FALSE(Panel->IsRangeMode());

    // Between the two list looks the size stays.
    Panel->SetStyle(TSelectStyle::sp_UserChoice);
    EXPECT_EQ(Panel->Width(), 200);
    EXPECT_TRUE(Panel->chkChoice->Visible());
    EXPECT_TRUE(Panel->pnlRange->Visible()); // the box starts checked
    EXPECT_TRUE(Panel->IsRangeMode());

    Panel->SetStyle(TSelectStyle::sp_Range);
    EXPECT_EQ(Panel->Width(), 353);
    EXPECT_EQ(Panel->Height(), 45);
    EXPECT_EQ(Panel->OtherWidth(), 200);

    // A vetoed change leaves style, size and layout alone.
    Rec.Veto = true;
    // edBegin's left is saved to show that a vetoed change also skips the relayout.
    const int editLeft = Panel->edBegin->Left();
    Panel->SetStyle(TSelectStyle::sp_Discrete);
    EXPECT_EQ(Panel->Style(), TSelectStyle::sp_Range);
    EXPECT_EQ(Panel->Width(), 353);
    EXPECT_EQ(Panel->edBegin->Left(), editLeft);
    EXPECT_TRUE(Panel->pnlRange->Visible());

    // A redirected change takes the handler's style.
    Rec.Veto = false;
    Rec.Redirect = true;
    Rec.RedirectTo = TSelectStyle::sp_UserChoice;
    Rec.Calls.clear();
    // The handler turns sp_Discrete into sp_UserChoice, so OnStyleChange reports 0>2 and the
    // list-look width of 200 applies.
    Panel->SetStyle(TSelectStyle::sp_Discrete);
    EXPECT_EQ(Panel->Style(), TSelectStyle::sp_UserChoice);
    EXPECT_EQ(Rec.Calls, (std::vector<std::string>{"changing", "change 0>2"}));
    EXPECT_EQ(Panel->Width(), 200);
}

TEST_F(SelectPanelTest, UseVerticalSwapsItselfAndKeepsTheSizeOnStyleChanges) {
    // UseVertical gives the 200 x 105 size even in sp_Range, and later style changes keep it.
    Panel->SetUseVertical(true);
    EXPECT_EQ(Panel->Width(), 200);
    EXPECT_EQ(Panel->Height(), 105);
    Panel->SetStyle(TSelectStyle::sp_Discrete);
    EXPECT_EQ(Panel->Width(), 200);
    EXPECT_EQ(Panel->Height(), 105);
    Panel->SetUseVertical(false); // only in sp_Range
    EXPECT_TRUE(Panel->UseVertical());
}

// Outside sp_UserChoice SetUserChoice is ignored: it stays true, the box stays checked and
// OnTypeClick is not raised.
TEST_F(SelectPanelTest, UserChoiceOnlyInTheChoiceStyle) {
    Panel->SetOnTypeClick(rtl::MethodOf<&Recorder::Notify>(&Rec));
    Panel->SetStyle(TSelectStyle::sp_Discrete);
    Panel->SetUserChoice(false);
    EXPECT_TRUE(Panel->UserChoice());
    EXPECT_TRUE(Panel->chkChoice->Checked());
    EXPECT_TRUE(Rec.Calls.empty());

    Panel->SetStyle(TSelectStyle::sp_UserChoice);
    // In sp_UserChoice, false unchecks the box, shows the list instead of the range editors and
    // raises OnTypeClick once.
    Panel->SetUserChoice(false);
    EXPECT_FALSE(Panel->chkChoice->Checked());
    EXPECT_TRUE(Panel->pnlList->Visible());
    EXPECT_FALSE(Panel->pnlRange->Visible());
    EXPECT_EQ(Rec.Calls.size(), 1u);
    // The user's click on the box turns back to the range editors.
    Panel->chkChoice->Click();
    EXPECT_TRUE(Panel->UserChoice());
    EXPECT_TRUE(Panel->pnlRange->Visible());
    EXPECT_EQ(Rec.Calls.size(), 2u);
    // OnTypeClick gets the panel as sender, not the check box.
    EXPECT_EQ(Rec.Sender, Panel);
}

// The layouts at a few sizes: the editors sit side by side without overlapping and fill the
// inner panel as the arithmetic says.
TEST_F(SelectPanelTest, LayoutArithmetic) {
    // Sizes with and without lookup buttons; at 120 wide the edits' share goes negative, which
    // checks the clamp to 0.
    struct Case {
        int W, H;
        bool CanOpenWin;
    } cases[] = {{353, 45, true}, {353, 45, false}, {520, 60, true}, {120, 45, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        Panel->SetCanOpenWin(c.CanOpenWin);
        Panel->SetBounds(8, 0, c.W, c.H);
        TBitmap m;
        m.Canvas()->Font()->Assign(Panel->Font());
        // The caption's text height th decides where the inner range panel starts, th + 3 from the
        // top.
        const int th = m.Canvas()->TextHeight(Panel->Caption());
        TPanel* r = Panel->pnlRange;
        EXPECT_EQ(r->Left(), 2);
        EXPECT_EQ(r->Top(), th + 3);
        // The inner panel is inset 2 on the left and 1 + 2 on the right and bottom: at 353 wide it
        // is 348.
        EXPECT_EQ(r->Width(), c.W - 2 - 1 - 2);
        EXPECT_EQ(r->Height(), c.H - (th + 3) - 1 - 2);
        TLabel *lb = Panel->lblBegin, *lf = Panel->lblFinal;
        TOlmMaskEdit *eb = Panel->edBegin, *ef = Panel->edFinal;
        // The 24-high edits are centred: for a th of 13 at 45 high, the inner height is 45 - 16 -
        // 3 = 26 and top is 1.
        const int top = (r->Height() - 24) / 2;
        // Two 23-pixel buttons and 4 pixels of spacing come out of the width only when lookups are
        // allowed.
        const int buttons = c.CanOpenWin ? 23 + 23 + 4 : 0;
        // The width left after the 2-pixel margin, both labels and 4 pixels is split between the
        // two edits, less one pixel each.
        const int w = (r->Width() - 2 - lb->Width() - lf->Width() - 4 - buttons) / 2 - 1;
        EXPECT_EQ(lb->Left(), 2);
        EXPECT_EQ(eb->Left(), 2 + lb->Width() + 1);
        EXPECT_EQ(eb->Width(), std::max(0, w));
        EXPECT_EQ(ef->Width(), eb->Width());
        for (TControl* x : std::initializer_list<TControl*>{eb, ef})
            EXPECT_EQ(x->Top(), top);
        // The labels stand on the baseline of the edits' text: centred on the edit's line.
        for (TControl* x : std::initializer_list<TControl*>{lb, lf})
            EXPECT_EQ(x->Top(), top + (24 - x->Height()) / 2);
        // Each button follows its edit by 2 pixels, and the final label follows the begin button
        // by 2.
        if (c.CanOpenWin) {
            EXPECT_EQ(Panel->btnBegin->Left(), eb->Left() + eb->Width() + 2);
            EXPECT_EQ(lf->Left(), Panel->btnBegin->Left() + 23 + 2);
            EXPECT_EQ(Panel->btnFinal->Left(), ef->Left() + ef->Width() + 2);
            // The right-edge check only holds when the edits got a positive width.
            if (w > 0) {
                EXPECT_LE(Panel->btnFinal->Left() + 23, r->Width());
            }
        } else {
            // Without buttons the final label sits 4 pixels after the begin edit.
            EXPECT_EQ(lf->Left(), eb->Left() + eb->Width() + 4);
            EXPECT_FALSE(Panel->btnBegin->Visible());
        }
        EXPECT_EQ(ef->Left(), lf->Left() + lf->Width() + 2);
    }

    // Vertical: the begin editors above the final ones, equal gaps, the button at the right.
    Panel->SetCanOpenWin(true);
    // The choice look starts checked, so the range editors are shown in the list-look size,
    // stacked.
    Panel->SetStyle(TSelectStyle::sp_UserChoice);
    for (int h : {105, 140}) {
        Panel->SetBounds(8, 0, 240, h);
        TPanel* r = Panel->pnlRange;
        TBitmap m;
        m.Canvas()->Font()->Assign(Panel->chkChoice->Font());
        // The inner panel starts 2 pixels below one line of the check box's text.
        EXPECT_EQ(r->Top(), Panel->chkChoice->Top() + m.Canvas()->TextHeight("0") + 2);
        EXPECT_EQ(r->Height(), h - r->Top() - 2);
        EXPECT_EQ(r->Width(), 240 - 4);
        // Two 24-high edits and three equal gaps fill the inner height, so the gap g is (height -
        // 48) / 3.
        const int g = (r->Height() - 48) / 3;
        EXPECT_EQ(Panel->edBegin->Top(), g);
        EXPECT_EQ(Panel->edFinal->Top(), 2 * g + 24);
        EXPECT_EQ(Panel->lblBegin->Top(), g + (24 - Panel->lblBegin->Height()) / 2);
        EXPECT_EQ(Panel->lblFinal->Top(), 2 * g + 24 + (24 - Panel->lblFinal->Height()) / 2);
        EXPECT_EQ(Panel->edFinal->Left(), Panel->edBegin->Left());
        // The button's right edge stops 1 pixel inside the inner panel.
        EXPECT_EQ(Panel->btnBegin->Left() + 23, r->Width() - 1);
        EXPECT_EQ(Panel->btnFinal->Left(), Panel->btnBegin->Left());
        // List look: the list beside its three buttons.
        Panel->SetUserChoice(false);
        TPanel* l = Panel->pnlList;
        EXPECT_EQ(Panel->ListBox->Width(), l->Width() - 23 - 3);
        EXPECT_EQ(Panel->ListBox->Height(), l->Height());
        EXPECT_EQ(Panel->btnList->Left(), Panel->ListBox->Width() + 2);
        EXPECT_EQ(Panel->btnDelete->Top(), 23);
        EXPECT_EQ(Panel->btnClear->Top(), 46);
        // The box is checked again so the next height starts in the range look.
        Panel->SetUserChoice(true);
    }
}

TEST_F(SelectPanelTest, WordsAndHints) {
    // The horizontal look shows entry 0, the choice look entry 1; a single word serves both.
    TStringList words;
    words.Add("从");
    words.Add("自");
    Panel->SetBeginWords(&words);
    EXPECT_EQ(Panel->lblBegin->Caption(), "从");
    Panel->SetStyle(TSelectStyle::sp_UserChoice);
    EXPECT_EQ(Panel->lblBegin->Caption(), "自");
    TStringList one;
    one.Add("到");
    Panel->SetFinalWords(&one);
    EXPECT_EQ(Panel->lblFinal->Caption(), "到");
    EXPECT_EQ(Panel->FinalWords()->Count(), 1);
    // A null list leaves the current words in place, so BeginWords still holds two.
    Panel->SetBeginWords(nullptr);
    EXPECT_EQ(Panel->BeginWords()->Count(), 2);

    // The list box carries a hint before any are set.
    EXPECT_EQ(Panel->ListBox->Hint(), "多选-己选择的信息");
    TStringList hints;
    hints.Add("A");
    hints.Add("B");
    // Child hints are handed out in order, first to the check box and then to edBegin; controls
    // past the list's end keep their own.
    Panel->SetChildHints(&hints);
    EXPECT_EQ(Panel->chkChoice->Hint(), "A");
    EXPECT_EQ(Panel->edBegin->Hint(), "B");
    EXPECT_EQ(Panel->btnBegin->Hint(), "区间选择-起始信息开窗"); // left as it was
    Panel->SetChildHints(nullptr);
    EXPECT_EQ(Panel->ChildHints()->Count(), 2);
}

TEST_F(SelectPanelTest, RangeOrderOnExit) {
    // Each case says how values are read and whether leaving swaps begin and end. Texts compare
    // trimmed, so "  b " goes after "a". Date type dt_NoneCare compares as text, so "9" goes after
    // "10". Unreadable values count as 0, so "abc" goes before "5". In both discarded cases one
    // editor holds the Discard value and nothing is swapped. An empty end and vt_OtherMask are
    // never swapped.
    struct Case {
        const char* Name;
        TValueType Type;
        TDateType Date;
        const char* Mask;
        const char* Discard; // null: UseDiscard off
        const char* Begin;
        const char* End;
        bool Swapped;
    } cases[] = {
        {"string", TValueType::vt_String, TDateType::dt_NoneCare, "", nullptr, "2004/05/01",
         "2004/04/01", true},
        {"string ordered", TValueType::vt_String, TDateType::dt_NoneCare, "", nullptr, "A", "B",
         false},
        {"string trimmed", TValueType::vt_String, TDateType::dt_NoneCare, "", nullptr, "  b ", "a",
         true},
        {"string discarded", TValueType::vt_String, TDateType::dt_NoneCare, "", "2004/04/01",
         "2004/05/01", "2004/04/01", false},
        {"empty end", TValueType::vt_String, TDateType::dt_NoneCare, "", nullptr, "b", "", false},
        {"date, end year only", TValueType::vt_Date, TDateType::dt_YYYYMMDD, "9999/99/99;1;_",
         nullptr, "2004/05/01", "2004", true},
        {"date, discarded", TValueType::vt_Date, TDateType::dt_YYYYMMDD, "9999/99/99;1;_",
         "2004/05/01", "2004/05/01", "2004", false},
        {"date, end blank", TValueType::vt_Date, TDateType::dt_YYYYMMDD, "9999/99/99;1;_", nullptr,
         "2004/05/01", "", false},
        {"date ordered", TValueType::vt_Date, TDateType::dt_YYYYMMDD, "", nullptr, "2004/4/30",
         "2004/05/01", false},
        {"MMDDYYYY day missing is the 1st", TValueType::vt_Date, TDateType::dt_MMDDYYYY, "",
         nullptr, "05/03/2004", "05/2004", true},
        {"MMDDYYYY day missing, ordered", TValueType::vt_Date, TDateType::dt_MMDDYYYY, "", nullptr,
         "05/2004", "05/02/2004", false},
        {"DDMMYYYY day missing", TValueType::vt_Date, TDateType::dt_DDMMYYYY, "", nullptr,
         "02/05/2004", "05/2004", true},
        // 93 is 2004, a leap year: 29 February exists and is after the 28th.
        {"YYMMDD years from 1912", TValueType::vt_Date, TDateType::dt_YYMMDD, "", nullptr,
         "93/02/29", "93/02/28", true},
        {"YYYMMDD", TValueType::vt_Date, TDateType::dt_YYYMMDD, "", nullptr, "093/05/02",
         "093/05/01", true},
        {"impossible date reads 0", TValueType::vt_Date, TDateType::dt_YYYYMMDD, "", nullptr,
         "2004/02/30", "2004/01/01", false},
        {"date as text when the order does not matter", TValueType::vt_Date, TDateType::dt_NoneCare,
         "", nullptr, "9", "10", true},
        {"number", TValueType::vt_Number, TDateType::dt_NoneCare, "", nullptr, "10", "9", true},
        {"number ordered", TValueType::vt_Number, TDateType::dt_NoneCare, "", nullptr, "9", "10",
         false},
        {"unreadable number is 0", TValueType::vt_Number, TDateType::dt_NoneCare, "", nullptr, "5",
         "abc", true},
        {"float leading zero of the fraction", TValueType::vt_Float, TDateType::dt_NoneCare, "",
         nullptr, "1.5", "1.05", true},
        {"float ordered", TValueType::vt_Float, TDateType::dt_NoneCare, "", nullptr, "1.05", "1.5",
         false},
        {"float negative below one", TValueType::vt_Float, TDateType::dt_NoneCare, "", nullptr,
         "-0.25", "-0.5", true},
        {"float without a point", TValueType::vt_Float, TDateType::dt_NoneCare, "", nullptr, "3",
         "2.75", true},
        {"unreadable float is 0", TValueType::vt_Float, TDateType::dt_NoneCare, "", nullptr, "1.2",
         "x", true},
        {"other mask", TValueType::vt_OtherMask, TDateType::dt_NoneCare, "", nullptr, "b", "a",
         false},
    };
    Panel->SetOnExit(rtl::MethodOf<&Recorder::Notify>(&Rec));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Panel->SetValueType(c.Type);
        Panel->SetDateType(c.Date);
        Panel->SetEditMask(c.Mask);
        // UseDiscard is on only for cases that name a Discard value.
        Panel->SetUseDiscard(c.Discard != nullptr);
        Panel->SetDiscard(c.Discard ? c.Discard : "");
        Panel->edBegin->SetText(c.Begin);
        Panel->edFinal->SetText(c.End);
        // The trimmed texts are taken before leaving, so the check ignores whatever padding the
        // editors keep.
        const std::string b = rtl::Trim(Panel->edBegin->Text()),
                          e = rtl::Trim(Panel->edFinal->Text());
        Rec.Calls.clear();
        Leave();
        EXPECT_EQ(rtl::Trim(Panel->edBegin->Text()), c.Swapped ? e : b);
        EXPECT_EQ(rtl::Trim(Panel->edFinal->Text()), c.Swapped ? b : e);
        // Leaving raises OnExit once per pass, whether or not anything was swapped.
        EXPECT_EQ(Rec.Calls, std::vector<std::string>{"notify"}); // OnExit, once
    }
    // Without AutoChangeDateSite a reversed date range stays.
    Panel->SetValueType(TValueType::vt_Date);
    Panel->SetDateType(TDateType::dt_YYYYMMDD);
    Panel->SetEditMask("");
    Panel->SetAutoChangeDateSite(false);
    Panel->edBegin->SetText("2004/05/01");
    Panel->edFinal->SetText("2004/04/01");
    Leave();
    EXPECT_EQ(Panel->edBegin->Text(), "2004/05/01");
}

// Setting a mask reformats edBegin's 20040501 to 2004/05/01 without raising its OnChange, keeps
// the mask's empty text and gives edFinal the same mask.
TEST_F(SelectPanelTest, EditMaskRecordsTheEmptyTextWithoutAChangeEvent) {
    int changes = 0;
    struct Counter : TObject {
        int* N;
        void Change(TObject*) { ++*N; }
    } counter;
    counter.N = &changes;
    Panel->edBegin->SetOnChange(rtl::MethodOf<&Counter::Change>(&counter));
    Panel->edBegin->SetText("20040501");
    changes = 0;
    Panel->SetEditMask("9999/99/99;1;_");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Panel->EmptyMaskText(), "    /  /  ");
    EXPECT_EQ(Panel->edBegin->Text(), "2004/05/01");
    EXPECT_EQ(Panel->edFinal->EditMask(), "9999/99/99;1;_");
    Panel->edFinal->SetText("");
    Panel->SetEditMask("");
    EXPECT_EQ(Panel->EmptyMaskText(), "");
    EXPECT_EQ(Panel->edFinal->Text(), ""); // not the old mask's blanks
    // The handler is cleared before the local counter goes out of scope.
    Panel->edBegin->SetOnChange({});
}

TEST_F(SelectPanelTest, RowsColumnsDuplicatesAndSorting) {
    TOlmListView* list = Panel->ListBox;
    // An empty row is refused; the first row makes three columns, captioned Data1 to Data3 by
    // default.
    EXPECT_FALSE(list->AddRow({}));
    EXPECT_TRUE(list->AddRow({"A01", "甲", "x"}));
    ASSERT_EQ(list->Columns()->Count(), 3);
    TStrings* captions = Panel->ColumnCaptions();
    EXPECT_EQ(captions->Text(), "Data1\r\nData2\r\nData3\r\n");
    // A shorter row is padded to the column count: B02 gets two sub-items, the second one empty.
    EXPECT_TRUE(list->AddRow({"B02"}));
    EXPECT_EQ(list->Items()->Item(1)->SubItems()->Count(), 2);
    EXPECT_EQ(list->Items()->Item(1)->SubItems()->Get(1), "");
    // Columns follow the longest text: "甲" counts two bytes as it did in GB2312.
    TBitmap m;
    m.Canvas()->Font()->Assign(list->Font());
    // Column 0 is five widths of "W", matching Data1, the longest text in that column.
    EXPECT_EQ(list->Column(0)->Width(), 5 * m.Canvas()->TextWidth("W")); // "Data1"
    list->ClearRows();
    EXPECT_EQ(list->Items()->Count(), 0);

    struct Case {
        TCheckDuplicate Check;
        std::vector<std::string> Left;
    } cases[] = {
        {TCheckDuplicate::cd_CaseInsensitive, {"abc", "abd"}},
        {TCheckDuplicate::cd_CheckCase, {"abc", "ABC", "abd"}},
    };
    Panel->SetStyle(TSelectStyle::sp_Discrete);
    for (const Case& c : cases) {
        list->ClearRows();
        // Rows go in with no check and no sorting, so the later switch of the check is what sorts
        // and removes.
        Panel->SetCheckDuplicate(TCheckDuplicate::cd_None);
        Panel->SetSortListBox(false);
        for (const char* s : {"abd", "abc", "ABC"})
            list->AddRow({s});
        Panel->SetCheckDuplicate(c.Check); // sorts, then removes at once
        EXPECT_TRUE(Panel->SortListBox());
        std::vector<std::string> got = Captions();
        // Case-insensitive keeps one of abc and ABC, in either case, sorted before abd; the
        // case-sensitive check keeps all three.
        if (c.Check == TCheckDuplicate::cd_CaseInsensitive) {
            ASSERT_EQ(got.size(), 2u);
            EXPECT_TRUE(rtl::SameText(got[0], "abc"));
            EXPECT_EQ(got[1], "abd");
        } else {
            EXPECT_EQ(got.size(), 3u);
        }
        // A row added later goes through the same check.
        list->AddRow({"ABD"});
        // ABD duplicates abd unless case counts: 4 rows under cd_CheckCase, still 2 otherwise.
        EXPECT_EQ(Captions().size(), c.Check == TCheckDuplicate::cd_CheckCase ? 4u : 2u);
    }

    // Sorting by a column: header clicks toggle; ties go to the caption, then sub-item 1.
    list->ClearRows();
    Panel->SetCheckDuplicate(TCheckDuplicate::cd_None);
    list->AddRow({"b", "2", "q"});
    list->AddRow({"a", "3", "q"});
    list->AddRow({"c", "1", "p"});
    list->AddRow({"d", "1", "p"});
    // Column 1 ascending is 1, 1, 2, 3, and the caption settles the tie between c and d.
    list->UserColumnClick(1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"c", "d", "b", "a"}));
    // A second click on the same column reverses to descending.
    list->UserColumnClick(1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "d", "c"}));
    EXPECT_FALSE(Panel->SortAscending());
    list->UserColumnClick(2); // a new column starts ascending
    EXPECT_TRUE(Panel->SortAscending());
    // Column 2 ascending puts p, p before q, q, with ties settled by caption: c d a b.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"c", "d", "a", "b"}));
    Panel->SortByColumn(0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(SelectPanelTest, DeleteWithVetoAndClear) {
    Panel->SetStyle(TSelectStyle::sp_Discrete);
    for (const char* s : {"1", "2", "3"})
        Panel->ListBox->AddRow({s});
    // Rows 1 and 3 are selected: a vetoed delete keeps all three, and an accepted one removes
    // both.
    Panel->Items()->Item(0)->SetSelected(true);
    Panel->Items()->Item(2)->SetSelected(true);
    Panel->SetOnDeleteClick(rtl::MethodOf<&Recorder::Delete>(&Rec));
    Rec.Veto = true;
    Panel->btnDelete->Click();
    EXPECT_EQ(Captions().size(), 3u);
    // OnDeleteClick gets the delete button as sender.
    EXPECT_EQ(Rec.Sender, Panel->btnDelete);
    Rec.Veto = false;
    Panel->btnDelete->Click();
    EXPECT_EQ(Captions(), std::vector<std::string>{"2"});

    Panel->SetOnClearClick(rtl::MethodOf<&Recorder::Notify>(&Rec));
    // Clear empties the list whatever is selected, reports the clear button and moves the focus to
    // the list.
    Panel->btnClear->Click();
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(Rec.Sender, Panel->btnClear);
    EXPECT_EQ(Form->ActiveControl(), Panel->ListBox);
}

TEST_F(SelectPanelTest, LookupButtonsAskTheFormForTheirEditor) {
    Panel->SetOnOpenWinClick(rtl::MethodOf<&Recorder::OpenWin>(&Rec));
    // btnFinal asks the form for a lookup on edFinal and focuses it; OnOpenWinClick gets the panel
    // and that editor. In the list look btnList asks for one on the list box.
    Panel->btnFinal->Click();
    ASSERT_EQ(Form->Lookups.size(), 1u);
    EXPECT_EQ(Form->Lookups[0], Panel->edFinal);
    EXPECT_EQ(Form->ActiveControl(), Panel->edFinal);
    EXPECT_EQ(Rec.Sender, Panel);
    EXPECT_EQ(Rec.Target, Panel->edFinal);
    Panel->SetStyle(TSelectStyle::sp_Discrete);
    Panel->btnList->Click();
    ASSERT_EQ(Form->Lookups.size(), 2u);
    EXPECT_EQ(Form->Lookups[1], Panel->ListBox);
    EXPECT_EQ(Rec.Calls, (std::vector<std::string>{"openwin", "openwin"}));
}

TEST_F(SelectPanelTest, ChildEventsBecomeThePanels) {
    Panel->SetOnMouseDown(rtl::MethodOf<&Recorder::Mouse>(&Rec));
    // Label and button presses reach the panel as sender, their point shifted by the child's and
    // pnlRange's offsets.
    Panel->lblFinal->MouseDown(TMouseButton::mbLeft, {}, 3, 4);
    EXPECT_EQ(Rec.Sender, Panel);
    EXPECT_EQ(Rec.X, 3 + Panel->lblFinal->Left() + Panel->pnlRange->Left());
    EXPECT_EQ(Rec.Y, 4 + Panel->lblFinal->Top() + Panel->pnlRange->Top());
    Panel->btnBegin->MouseDown(TMouseButton::mbRight, {}, 1, 1);
    EXPECT_EQ(Rec.X, 1 + Panel->btnBegin->Left() + Panel->pnlRange->Left());
    // The edits and the list pass themselves, coordinates unchanged.
    Panel->edBegin->MouseDown(TMouseButton::mbLeft, {}, 3, 4);
    EXPECT_EQ(Rec.Sender, Panel->edBegin);
    EXPECT_EQ(Rec.X, 3);
    EXPECT_EQ(Rec.Y, 4);

    Panel->SetOnClick(rtl::MethodOf<&Recorder::Notify>(&Rec));
    // A click on the inner panel reports the panel, while one on an edit reports the edit.
    Panel->pnlRange->Click();
    EXPECT_EQ(Rec.Sender, Panel);
    Panel->edFinal->Click();
    EXPECT_EQ(Rec.Sender, Panel->edFinal);

    Panel->SetOnKeyDown(rtl::MethodOf<&Recorder::Key>(&Rec));
    uint16_t key = VK_DOWN;
    // Key presses from an edit reach OnKeyDown with the edit as sender.
    Panel->edFinal->DoKeyDown(key, {});
    EXPECT_EQ(Rec.Sender, Panel->edFinal);

    // A left press on the list takes the focus first; a list that cannot take it keeps the
    // press to itself.
    Rec.Sender = nullptr;
    Panel->ListBox->MouseDown(TMouseButton::mbLeft, {}, 5, 6);
    EXPECT_EQ(Rec.Sender, nullptr); // the list panel is hidden in sp_Range
    Panel->SetStyle(TSelectStyle::sp_Discrete);
    Panel->ListBox->MouseDown(TMouseButton::mbLeft, {}, 5, 6);
    EXPECT_EQ(Rec.Sender, Panel->ListBox);
    EXPECT_EQ(Form->ActiveControl(), Panel->ListBox);

    // The list's notifications pass on with the row's index.
    struct Selects : TObject {
        int Index = -1;
        bool Selected = false;
        void Select(TObject*, TListItem*, int index, bool selected) {
            Index = index;
            Selected = selected;
        }
    } selects;
    Panel->SetOnItemSelect(rtl::MethodOf<&Selects::Select>(&selects));
    Panel->ListBox->AddRow({"a"});
    Panel->ListBox->AddRow({"b"});
    // Clicking row 1 selects it, and OnItemSelect gets index 1 and true.
    Panel->ListBox->UserClick(1);
    EXPECT_EQ(selects.Index, 1);
    EXPECT_TRUE(selects.Selected);
}

// Records the drag and dock events, each under its name: who sent it, the other object it
// names (source or target) and the point.
struct DragRecorder : TObject {
    // The last event of each kind; At stays at -1, -1 for events without a point.
    struct Seen {
        TObject* Sender = nullptr;
        TObject* Other = nullptr;
        TPoint At{-1, -1};
    };
    std::vector<std::string> Log;
    std::map<std::string, Seen> Last;
    TRect Rect;
    void Note(const char* what, TObject* sender, TObject* other, int x, int y) {
        Log.push_back(what);
        Last[what] = {sender, other, {x, y}};
    }
    void Drop(TObject* sender, TObject* source, int x, int y) {
        Note("drop", sender, source, x, y);
    }
    void Over(TObject*, TObject*, int, int, TDragState, bool&) {}
    void End(TObject* sender, TObject* target, int x, int y) { Note("end", sender, target, x, y); }
    void Start(TObject* sender, TDragObject*&) { Note("start", sender, nullptr, -1, -1); }
    void EndDock(TObject* sender, TObject* target, int x, int y) {
        Note("enddock", sender, target, x, y);
    }
    void DockOver(TObject* sender, TDragDockObject* source, int x, int y, TDragState, bool&) {
        Note("dockover", sender, source, x, y);
    }
    void DockDrop(TObject* sender, TDragDockObject* source, int x, int y) {
        Note("dockdrop", sender, source, x, y);
    }
    // Always refuses, so DoUnDock returns false.
    void UnDock(TObject* sender, TControl* client, TWinControl*, bool& allow) {
        Note("undock", sender, client, -1, -1);
        allow = false;
    }
    // Keeps the rectangle as received, then widens it by one on the right and refuses docking, so
    // both directions of the translation can be checked.
    void SiteInfo(TObject* sender, TControl* client, TRect& rect, TPoint pos, bool& canDock) {
        Note("siteinfo", sender, client, pos.X, pos.Y);
        Rect = rect;
        rect.Right += 1;
        canDock = false;
    }
};

// A drag from the edit outside the panel, released at the middle of `to`: answers the point in
// the panel's coordinates.
TPoint DragOnto(TControl* source, TControl* to, TSelectPanel* panel) {
    // Sums Left and Top up the parent chain and stops at the control without a parent, so the
    // result is a position in the form's client area.
    auto origin = [](const TControl* c) {
        TPoint p;
        for (; c && c->Parent(); c = c->Parent())
            p.X += c->Left(), p.Y += c->Top();
        return p;
    };
    TPoint s = origin(source), t = origin(to), pnl = origin(panel);
    TPoint at{t.X + to->Width() / 2, t.Y + to->Height() / 2}; // in the form
    // Press, move and release are given in the source's own coordinates, which lets automatic drag
    // mode start and drop the drag.
    source->MouseDown(TMouseButton::mbLeft, {}, 1, 1);
    source->MouseMove({}, at.X - s.X, at.Y - s.Y);
    source->MouseUp(TMouseButton::mbLeft, {}, at.X - s.X, at.Y - s.Y);
    // The form point less the panel's origin is the point the panel must report.
    return {at.X - pnl.X, at.Y - pnl.Y};
}

TEST_F(SelectPanelTest, DropsOnChildrenReachThePanelInItsOwnCoordinates) {
    Form->SetBounds(0, 0, 800, 600);
    Panel->SetStyle(TSelectStyle::sp_UserChoice); // check box and range editors on show
    DragRecorder rec;
    Other->SetDragMode(TDragMode::dmAutomatic);
    Other->SetOnEndDrag(rtl::MethodOf<&DragRecorder::End>(&rec));
    Panel->SetOnDragOver(rtl::MethodOf<&DragRecorder::Over>(&rec));
    Panel->SetOnDragDrop(rtl::MethodOf<&DragRecorder::Drop>(&rec));
    for (TControl* child :
         std::initializer_list<TControl*>{Panel->edBegin, Panel->lblFinal, Panel->chkChoice}) {
        SCOPED_TRACE(child->Name());
        rec.Log.clear();
        TPoint at = DragOnto(Other, child, Panel);
        // A drop on any of these children reaches the panel's OnDragDrop with the panel as sender
        // and Other as source, before the source's OnEndDrag.
        EXPECT_EQ(rec.Log, (std::vector<std::string>{"drop", "end"}));
        EXPECT_EQ(rec.Last["drop"].Sender, Panel);
        EXPECT_EQ(rec.Last["drop"].Other, Other);
        EXPECT_EQ(rec.Last["drop"].At, at);
        EXPECT_EQ(rec.Last["end"].Other, child); // the source learns the child took it
    }

    // A panel that takes no drops refuses them over its children as well.
    Panel->SetOnDragOver({});
    rec.Log.clear();
    DragOnto(Other, Panel->edBegin, Panel);
    // Without OnDragOver the drop is refused, so only end fires, with no target.
    EXPECT_EQ(rec.Log, std::vector<std::string>{"end"});
    EXPECT_EQ(rec.Last["end"].Other, nullptr);

    // A drag that starts in an edit starts and ends on the panel.
    Panel->SetOnStartDrag(rtl::MethodOf<&DragRecorder::Start>(&rec));
    Panel->SetOnEndDrag(rtl::MethodOf<&DragRecorder::End>(&rec));
    rec.Log.clear();
    // The move sets the point the drag starts from; the end is reported at that point shifted into
    // panel coordinates.
    Panel->edFinal->MouseMove({}, 3, 4);
    Panel->edFinal->BeginDrag(true);
    Panel->edFinal->EndDrag(false);
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(rec.Last["start"].Sender, Panel);
    EXPECT_EQ(rec.Last["end"].Sender, Panel);
    EXPECT_EQ(rec.Last["end"].Other, nullptr);
    EXPECT_EQ(rec.Last["end"].At, (TPoint{3 + Panel->edFinal->Left() + Panel->pnlRange->Left(),
                                          4 + Panel->edFinal->Top() + Panel->pnlRange->Top()}));
}

TEST_F(SelectPanelTest, DocksOnTheListReachThePanelButLabelsAreNoDockSites) {
    Form->SetBounds(0, 0, 800, 600);
    Panel->SetStyle(TSelectStyle::sp_Discrete);
    DragRecorder rec;
    Other->SetDragKind(TDragKind::dkDock);
    Other->SetDragMode(TDragMode::dmAutomatic);
    Other->SetOnEndDock(rtl::MethodOf<&DragRecorder::EndDock>(&rec));
    Panel->SetOnDockOver(rtl::MethodOf<&DragRecorder::DockOver>(&rec));
    Panel->SetOnDockDrop(rtl::MethodOf<&DragRecorder::DockDrop>(&rec));
    Panel->ListBox->SetDockSite(true);
    TPoint at = DragOnto(Other, Panel->ListBox, Panel);
    // All the dock-over events and the drop are reported by the panel; the source's end names the
    // list as the site.
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"dockover", "dockover", "dockover", "dockover",
                                                 "dockdrop", "enddock"}));
    EXPECT_EQ(rec.Last["dockover"].Sender, Panel);
    EXPECT_EQ(rec.Last["dockdrop"].Sender, Panel);
    EXPECT_EQ(rec.Last["dockdrop"].At, at);
    EXPECT_EQ(rec.Last["enddock"].Other, Panel->ListBox);

    // Undocking and the site's information come from the panel, in its coordinates; the
    // rectangle the handler changes goes back to the list in the list's.
    Panel->SetOnUnDock(rtl::MethodOf<&DragRecorder::UnDock>(&rec));
    Panel->SetOnGetSiteInfo(rtl::MethodOf<&DragRecorder::SiteInfo>(&rec));
    // The panel's handler refuses, so the list's undock fails.
    EXPECT_FALSE(Panel->ListBox->DoUnDock(nullptr, Other));
    EXPECT_EQ(rec.Last["undock"].Sender, Panel);
    EXPECT_EQ(rec.Last["undock"].Other, Other);
    TRect rect;
    bool canDock = true;
    Panel->ListBox->GetSiteInfo(Other, rect, {1, 2}, canDock);
    // o is the list's position inside the panel, the offset between the two coordinate systems.
    const TPoint o{Panel->ListBox->Left() + Panel->pnlList->Left(),
                   Panel->ListBox->Top() + Panel->pnlList->Top()};
    const int w = Panel->ListBox->Width(), h = Panel->ListBox->Height();
    EXPECT_EQ(rec.Last["siteinfo"].Sender, Panel);
    EXPECT_EQ(rec.Last["siteinfo"].At, (TPoint{1 + o.X, 2 + o.Y}));
    // The handler sees the rectangle in panel coordinates, 10 pixels beyond the list on each side.
    // The list gets it back in its own coordinates with the handler's extra pixel on the right: w
    // + 11.
    EXPECT_EQ(rec.Rect, Rect(o.X - 10, o.Y - 10, o.X + w + 10, o.Y + h + 10));
    EXPECT_EQ(rect, Rect(-10, -10, w + 11, h + 10));
    EXPECT_FALSE(canDock);

    // A label is no dock site: a dock over it goes to the inner panel behind it.
    Panel->SetStyle(TSelectStyle::sp_Range);
    Panel->ListBox->SetDockSite(false);
    Panel->pnlRange->SetDockSite(true);
    // The label is no dock site, so pnlRange behind it takes the dock, and the panel still reports
    // the drop at the same point.
    at = DragOnto(Other, Panel->lblFinal, Panel);
    EXPECT_EQ(rec.Last["enddock"].Other, Panel->pnlRange);
    EXPECT_EQ(rec.Last["dockdrop"].Sender, Panel);
    EXPECT_EQ(rec.Last["dockdrop"].At, at);
}

TEST_F(SelectPanelTest, FocusGoesToTheListOutsideRangeMode) {
    // In the range look the focus stays on the panel itself; once the list look shows, it goes to
    // the list box.
    Panel->SetFocus();
    EXPECT_EQ(Form->ActiveControl(), Panel);
    Panel->SetStyle(TSelectStyle::sp_UserChoice);
    Panel->SetUserChoice(false);
    Other->SetFocus();
    Panel->SetFocus();
    EXPECT_EQ(Form->ActiveControl(), Panel->ListBox);
}

TEST_F(SelectPanelTest, BadInputIsRefusedQuietly) {
    // A glyph number without a picture: glyph 0 on the three buttons, the number kept.
    Panel->SetGlyphIndex(GetMaxBmpID() + 5);
    // The panel keeps its default of 8, while each button ends at 0.
    EXPECT_EQ(Panel->GlyphIndex(), 8);
    for (TGSpeedButton* b : {static_cast<TGSpeedButton*>(Panel->btnBegin),
                             static_cast<TGSpeedButton*>(Panel->btnFinal),
                             static_cast<TGSpeedButton*>(Panel->btnList)})
        EXPECT_EQ(b->GlyphIndex(), 0);
    // A number with a picture reaches the panel and its buttons, and the list button gets a
    // picture.
    Panel->SetGlyphIndex(9);
    EXPECT_EQ(Panel->GlyphIndex(), 9);
    EXPECT_EQ(Panel->btnList->GlyphIndex(), 9);
    EXPECT_FALSE(Panel->btnList->Glyph()->Empty());

    // Null lists are ignored; FinalWords keeps its two default words.
    Panel->SetItems(nullptr);
    Panel->SetColumns(nullptr);
    Panel->SetColumnCaptions(nullptr);
    Panel->SetFinalWords(nullptr);
    EXPECT_EQ(Panel->FinalWords()->Count(), 2);

    // Enabled reaches every control inside.
    Panel->SetEnabled(false);
    EXPECT_FALSE(Panel->lblBegin->Enabled());
    EXPECT_FALSE(Panel->ListBox->Enabled());
    EXPECT_FALSE(Panel->btnClear->Enabled());
    Panel->SetEnabled(true);
    EXPECT_TRUE(Panel->edFinal->Enabled());
}

} // namespace
