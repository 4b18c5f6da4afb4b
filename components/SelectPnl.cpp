/*
 * Implements a selection panel: a group box that shows either a "begin" and "final" pair of masked
 * edits with lookup buttons (range), or a report list of chosen rows with lookup, delete and clear
 * buttons (discrete), or a check box that switches between the two (user choice). The constructor
 * creates every child with the panel as owner, wires their events back to the panel, and sets
 * FCreated, which Layout needs before it places anything. Layout places the children by Style.
 * UpdateVisibility shows the panel that matches Style and the check box. Child mouse, click and
 * drag events come back out as the panel's own, mostly with the panel as sender and in panel
 * coordinates. On leaving the panel, OrderRange swaps the two range values when they are out of
 * order for ValueType.
 */
#include "components/SelectPnl.h"

#include "components/CompUtils.h"
#include "components/F2Button.h"
#include "components/GSpdBtn.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/CodePage.h"
#include "platform/win/Windows.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/UpdateScope.h"
#include "suite/rvres/RvRes.h"

#include <algorithm>
#include <cstdlib>

namespace components {

// Each type-info getter builds its enum description once, in a function-local static, and the
// class registration below hands it to its Enum properties.
const rtl::TTypeInfo* SelectStyleTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TSelectStyle", {"sp_Range", "sp_Discrete", "sp_UserChoice"});
    return t;
}

const rtl::TTypeInfo* ValueTypeTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo(
        "TValueType", {"vt_String", "vt_Number", "vt_Date", "vt_Time", "vt_Float", "vt_OtherMask"});
    return t;
}

const rtl::TTypeInfo* DateTypeTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TDateType", {"dt_NoneCare", "dt_YYYYMMDD", "dt_MMDDYYYY", "dt_DDMMYYYY",
                                        "dt_YYMMDD", "dt_YYYMMDD"});
    return t;
}

const rtl::TTypeInfo* CheckDuplicateTypeInfo() {
    static const rtl::TTypeInfo* t =
        rtl::EnumTypeInfo("TCheckDuplicate", {"cd_None", "cd_CheckCase", "cd_CaseInsensitive"});
    return t;
}

namespace {

// The length of a text in bytes of the system code page, as column widths are counted.
int AnsiLength(const std::string& s) {
    // A negative result falls back to the byte count of the string as stored.
    const int n = win::ByteLengthInCodePage(win::GetACP(), s);
    return n < 0 ? int(s.size()) : n;
}

const std::string& SubItemOrEmpty(TListItem* item, int index) {
    // A static, so that a missing sub-item can still be returned by reference without the
    // reference dangling.
    static const std::string empty;
    TStrings* sub = item->SubItems();
    // Rows get padded by AddRow, but columns set through SetColumnCaptions can outnumber a row's
    // sub-items; an index out of range then reads as empty text.
    return index >= 0 && index < sub->Count() ? sub->Get(index) : empty;
}

// The text of a column: 0 the caption, n sub-item n.
const std::string& ColumnText(TListItem* item, int column) {
    // Column 3, for example, reads sub-item 2.
    return column == 0 ? item->Caption() : SubItemOrEmpty(item, column - 1);
}

// A float as the user typed it. The integer part is read as an integer (sign kept, so "-0.5"
// stays negative); the fraction keeps its digits as typed so that its leading zeros survive
// ("1.05" is 1.05, not 1.5). Anything unreadable counts as 0, as unreadable numbers and dates
// do, rather than raising out of the exit handler in the middle of a focus change.
double FloatValue(const std::string& text) {
    std::string t = rtl::Trim(text);
    double v = 0;
    size_t dot = t.find('.');
    // Without a dot, the trimmed text is parsed as a float directly, and a failed parse gives 0.
    if (dot == std::string::npos) return rtl::TryStrToFloat(t, v) ? v : 0;
    std::string ip = rtl::Trim(t.substr(0, dot)), fp = rtl::Trim(t.substr(dot + 1));
    int64_t whole = 0;
    // An unreadable integer part counts as 0, so "abc.5" reads 0.5.
    if (!rtl::TryStrToInt64(ip, whole)) whole = 0;
    // The sign is taken from the text, not from whole, because "-0" parses to 0 and would lose it:
    // "-0.5" builds "-" + "0" + ".5".
    const bool negative = !ip.empty() && ip[0] == '-';
    // An empty fraction or one with any non-digit becomes "0", so both "3." and "3.x" read 3.0.
    bool digits = !fp.empty() &&
                  std::all_of(fp.begin(), fp.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The magnitude is written and the sign is put in front once, so "-2.25" builds "-2.25" and
    // not "--2.25".
    std::string s = (negative ? "-" : "") + rtl::IntToStr(whole < 0 ? -whole : whole) + "." +
                    (digits ? fp : "0");
    return rtl::TryStrToFloat(s, v) ? v : 0;
}

int IntValue(const std::string& text) {
    int v = 0;
    // Trimmed first; empty or unreadable text gives 0.
    return rtl::TryStrToInt(rtl::Trim(text), v) ? v : 0;
}

int CountOf(const std::string& s, const std::string& sign) {
    int n = 0;
    // Each search resumes after the previous match, so matches never overlap: "----" with sign
    // "--" counts 2. ReadDate never calls this with an empty sign.
    for (size_t p = s.find(sign); p != std::string::npos; p = s.find(sign, p + sign.size()))
        ++n;
    return n;
}

// The word a layout shows: entry i, or the only entry of a one-word list; null for none.
const std::string* Word(const TStringList& words, int i) {
    // With one entry, any index gives that entry; with two, index 1 gives the second.
    if (words.Count() == 0) return nullptr;
    return &words.Get(i < words.Count() ? i : 0);
}

// While a guard lives, the edit's TextChanged skips the inherited change notification. The
// destructor clears the flag even when the scope is left by an exception.
struct TChangeGuard {
    explicit TChangeGuard(TOlmMaskEdit* e) : Edit(e) { Edit->NoChangeEvent = true; }
    ~TChangeGuard() { Edit->NoChangeEvent = false; }
    TOlmMaskEdit* Edit;
};

} // namespace

// ---- the list ---------------------------------------------------------------------------------

RTL_BEGIN_CLASS(TOlmListView, TListView)
c.Bool("ColumnsAutoSize", &TOlmListView::ColumnsAutoSize, &TOlmListView::SetColumnsAutoSize);
RTL_END_CLASS

TOlmListView::TOlmListView(TComponent* owner) : TListView(owner) {}

// Appends a row: values[0] becomes the caption and the rest become sub-items. Empty input, or any
// std::exception raised on the way, gives false.
bool TOlmListView::AddRow(const std::vector<std::string>& values) {
    if (values.empty()) return false;
    try {
        // Adds columns until every value has one. With one column and three values, each Add
        // raises Count first, so the new captions are "Data2" and "Data3".
        while (Columns()->Count() < int(values.size())) {
            TListColumn* column = Columns()->Add();
            column->SetCaption("Data" + std::to_string(Columns()->Count()));
        }
        {
            rtl::TUpdateScope update(*Items()); // sorts at the end, when sorted
            TListItem* row = Items()->Add();
            row->SetCaption(values[0]);
            for (size_t i = 1; i < values.size(); ++i)
                row->SubItems()->Add(values[i]);
            // Pads every row to the widest sub-item count, so all rows have the same cells. Rows
            // with 1 and 3 sub-items leave the first one with 2 added empty strings.
            int most = 0;
            for (int i = 0; i < Items()->Count(); ++i)
                most = std::max(most, Items()->Item(i)->SubItems()->Count());
            for (int i = 0; i < Items()->Count(); ++i) {
                TStrings* sub = Items()->Item(i)->SubItems();
                while (sub->Count() < most)
                    sub->Add("");
            }
        }
        // Runs after the update scope has closed, so a sorted list is already in order and equal
        // captions sit next to each other.
        RemoveDuplicates();
        if (FColumnsAutoSize) AutoSizeColumns();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Only the rows go; the columns and their captions stay.
void TOlmListView::ClearRows() {
    Items()->Clear();
}

void TOlmListView::AutoSizeColumns() {
    // A throwaway bitmap gives a canvas to measure with in the list's font.
    auto measure = std::make_unique<TBitmap>();
    measure->Canvas()->Font()->Assign(Font());
    // Each column gets the width of "W" times its longest text in code-page bytes. With "W" at 9
    // px and 6 bytes that is 54 px, and a character taking two bytes counts twice.
    const int w = measure->Canvas()->TextWidth("W");
    for (int c = 0; c < Columns()->Count(); ++c) {
        TListColumn* column = Column(c);
        // Starts from the caption, so a column is never narrower than its header text.
        int longest = AnsiLength(column->Caption());
        for (int i = 0; i < Items()->Count(); ++i)
            longest = std::max(longest, AnsiLength(ColumnText(Items()->Item(i), c)));
        column->SetWidth(w * longest);
    }
}

// Compares only neighbouring captions and ignores the sub-items, so duplicates are found only when
// they are adjacent; SetCheckDuplicate turns sorting on for this. Of a run of equal rows, the
// first one stays.
void TOlmListView::RemoveDuplicates() {
    if (FCheckDuplicate == TCheckDuplicate::cd_None) return;
    const bool ignoreCase = FCheckDuplicate == TCheckDuplicate::cd_CaseInsensitive;
    // Walks from the end, so deleting row i does not shift the rows still to be compared.
    for (int i = Items()->Count() - 1; i >= 1; --i) {
        std::string a = Items()->Item(i)->Caption(), b = Items()->Item(i - 1)->Caption();
        // cd_CaseInsensitive upper-cases both texts before comparing; cd_CheckCase compares them
        // as they are.
        if (ignoreCase) a = rtl::UpperCase(a), b = rtl::UpperCase(b);
        if (a == b) Items()->Delete(i);
    }
}

// A left press first takes focus. If the list still is not focused, the press is dropped, so the
// selection never changes without focus. Other buttons pass straight through.
void TOlmListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == TMouseButton::mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        if (!Focused()) return;
    }
    TListView::MouseDown(button, shift, x, y);
}

// ---- the edit and the check box ---------------------------------------------------------------

RTL_BEGIN_CLASS(TOlmMaskEdit, TMaskEdit)
RTL_END_CLASS

void TOlmMaskEdit::TextChanged() {
    // NoChangeEvent is set only by TChangeGuard, around SetEditMask's text changes.
    if (!NoChangeEvent) TMaskEdit::TextChanged();
}

RTL_BEGIN_CLASS(TOlmCheckBox, TBitCheckBox)
RTL_END_CLASS

// ---- the panel --------------------------------------------------------------------------------

RTL_BEGIN_CLASS(TSelectPanel, TGroupBox)
c.Enum("Style", &TSelectPanel::Style, &TSelectPanel::SetStyle, SelectStyleTypeInfo());
c.Bool("UserChoice", &TSelectPanel::UserChoice, &TSelectPanel::SetUserChoice);
c.Str("HintWord", &TSelectPanel::HintWord, &TSelectPanel::SetHintWord);
c.Obj("BeginWords", &TSelectPanel::BeginWords, &TSelectPanel::SetBeginWords);
c.Obj("FinalWords", &TSelectPanel::FinalWords, &TSelectPanel::SetFinalWords);
c.Obj("ChildHints", &TSelectPanel::ChildHints, &TSelectPanel::SetChildHints);
c.Bool("UseVertical", &TSelectPanel::UseVertical, &TSelectPanel::SetUseVertical);
c.Int("OtherWidth", &TSelectPanel::OtherWidth, &TSelectPanel::SetOtherWidth);
c.Int("OtherHeight", &TSelectPanel::OtherHeight, &TSelectPanel::SetOtherHeight);
c.Bool("CanOpenWin", &TSelectPanel::CanOpenWin, &TSelectPanel::SetCanOpenWin);
c.Int("GlyphIndex", &TSelectPanel::GlyphIndex, &TSelectPanel::SetGlyphIndex);
c.Str("EditMask", &TSelectPanel::EditMask, &TSelectPanel::SetEditMask);
c.Enum("ValueType", &TSelectPanel::ValueType, &TSelectPanel::SetValueType, ValueTypeTypeInfo());
c.Enum("DateType", &TSelectPanel::DateType, &TSelectPanel::SetDateType, DateTypeTypeInfo());
c.Str("DateSign", &TSelectPanel::DateSign, &TSelectPanel::SetDateSign);
c.Bool("AutoChangeDateSite", &TSelectPanel::AutoChangeDateSite,
       &TSelectPanel::SetAutoChangeDateSite);
c.Bool("UseDiscard", &TSelectPanel::UseDiscard, &TSelectPanel::SetUseDiscard);
c.Str("Discard", &TSelectPanel::Discard, &TSelectPanel::SetDiscard);
c.Enum("CheckDuplicate", &TSelectPanel::CheckDuplicate, &TSelectPanel::SetCheckDuplicate,
       CheckDuplicateTypeInfo());
c.Bool("SortListBox", &TSelectPanel::SortListBox, &TSelectPanel::SetSortListBox);
// Items, Columns, ColumnCaptions, the sort, the header, the selection and the auto-size belong to
// the list; the panel's accessors below forward to it.
c.Obj("Items", &TSelectPanel::Items, &TSelectPanel::SetItems);
c.Obj("Columns", &TSelectPanel::Columns, &TSelectPanel::SetColumns);
c.Obj("ColumnCaptions", &TSelectPanel::ColumnCaptions, &TSelectPanel::SetColumnCaptions);
c.Bool("ShowColumnHeader", &TSelectPanel::ShowColumnHeader, &TSelectPanel::SetShowColumnHeader);
c.Bool("HideSelection", &TSelectPanel::HideSelection, &TSelectPanel::SetHideSelection);
c.Bool("ColumnsAutoSize", &TSelectPanel::ColumnsAutoSize, &TSelectPanel::SetColumnsAutoSize);
c.Event("OnOpenWinClick", &TSelectPanel::FOnOpenWinClick, "TOpenWinClickEvent");
c.Event("OnClearClick", &TSelectPanel::FOnClearClick);
c.Event("OnDeleteClick", &TSelectPanel::FOnDeleteClick, "TDeleteClickEvent");
c.Event("OnTypeClick", &TSelectPanel::FOnTypeClick);
c.Event("OnStyleChanging", &TSelectPanel::FOnStyleChanging, "TStyleChangingEvent");
c.Event("OnStyleChange", &TSelectPanel::FOnStyleChange, "TStyleChangeEvent");
c.Event("OnItemSelect", &TSelectPanel::FOnItemSelect, "TListViewSelectItemEvent");
c.Event("OnItemChange", &TSelectPanel::FOnItemChange, "TListViewDataChangeEvent");
c.Event("OnItemChanging", &TSelectPanel::FOnItemChanging, "TListViewDataChangingEvent");
RTL_END_CLASS

TSelectPanel::TSelectPanel(TComponent* owner)
    : TGroupBox(owner), FBeginWords(std::make_unique<TStringList>()),
      FFinalWords(std::make_unique<TStringList>()), FChildHints(std::make_unique<TStringList>()),
      FColumnCaptions(std::make_unique<TStringList>()), FMeasure(std::make_unique<TBitmap>()) {
    // Each word list holds two entries: entry 0 labels the horizontal range layout and entry 1 the
    // vertical one.
    FBeginWords->Add("起");
    FBeginWords->Add("起");
    FFinalWords->Add("止");
    FFinalWords->Add("止");
    // The nine default hints are given out in ApplyHints' order: check box, begin edit, begin
    // button, final edit, final button, list, list button, delete button, clear button.
    for (const char* hint : {"用户自定输入方式", "区间选择-起始信息", "区间选择-起始信息开窗",
                             "区间选择-截止信息", "区间选择-截止信息开窗", "多选-己选择的信息",
                             "多选-信息开窗", "多选-删除一笔信息", "多选-删除己选信息"})
        FChildHints->Add(hint);
    // This SetBounds does not lay anything out yet: FCreated is still false, so Layout returns at
    // once.
    SetBounds(Left(), Top(), 353, 45);
    // The children must exist before the hints are applied and the events wired. OnChange is
    // hooked after the first ApplyHints so that later edits of the hints re-apply them.
    CreateChildren();
    ApplyHints();
    FChildHints->SetOnChange(rtl::MethodOf<&TSelectPanel::ApplyHints>(this));
    WireEvents();
    // From here on Layout works, so this must come before the first UpdateVisibility and Layout.
    FCreated = true;
    UpdateVisibility();
    Layout();
}

TSelectPanel::~TSelectPanel() {
    // Unhooked first so that tearing down the hint list cannot call ApplyHints on children that
    // are being freed.
    FChildHints->SetOnChange({});
    // The children go while the panel is whole: their events are bound to it.
    Destroying();
    // The children are owned by the panel and freed here, before the member string lists and the
    // measuring bitmap are destroyed.
    DestroyComponents();
}

void TSelectPanel::CreateChildren() {
    chkChoice = new TOlmCheckBox(this);
    chkChoice->SetName("chkChoice");
    chkChoice->SetParent(this);
    // A starting spot only; ChoiceLook moves the box below the caption.
    chkChoice->SetBounds(16, 17, chkChoice->Width(), chkChoice->Height());
    chkChoice->SetCaption(FHintWord);
    chkChoice->SetChecked(true);

    auto makePanel = [this](const char* name) {
        auto* p = new TPanel(this);
        p->SetName(name);
        p->SetParent(this);
        p->SetBevelOuter(TBevelCut::bvNone);
        p->SetBevelInner(TBevelCut::bvNone);
        p->SetCaption(" ");
        return p;
    };
    auto makeLabel = [this](const char* name, TWinControl* parent) {
        auto* l = new TLabel(this);
        l->SetName(name);
        l->SetParent(parent);
        l->SetAutoSize(true);
        return l;
    };
    auto makeEdit = [this](const char* name, TWinControl* parent, int height) {
        auto* e = new TOlmMaskEdit(this);
        e->SetName(name);
        e->SetParent(parent);
        e->SetHeight(height);
        e->SetEditMask("");
        e->SetText("");
        e->SetParentFont(true);
        return e;
    };
    // The buttons take as many images as their glyph holds: the library's pictures carry the
    // disabled look beside the normal one.
    auto makeLookup = [this](const char* name, TWinControl* parent) {
        auto* b = new TF2Button(this);
        b->SetName(name);
        b->SetParent(parent);
        b->SetFlat(true);
        b->SetBounds(0, 0, 23, 23);
        // Every lookup button starts with the panel's current glyph index.
        b->SetGlyphIndex(FGlyphIndex);
        return b;
    };

    pnlRange = makePanel("pnlRange");
    lblBegin = makeLabel("lblBegin", pnlRange);
    lblBegin->SetCaption(FBeginWords->Get(0));
    // The final edit later takes the begin edit's actual height, so both match even if the edit
    // adjusts the 24 it was asked for.
    edBegin = makeEdit("edBegin", pnlRange, 24);
    btnBegin = makeLookup("btnBegin", pnlRange);
    lblFinal = makeLabel("lblFinal", pnlRange);
    lblFinal->SetCaption(FFinalWords->Get(0));
    edFinal = makeEdit("edFinal", pnlRange, edBegin->Height());
    btnFinal = makeLookup("btnFinal", pnlRange);

    pnlList = makePanel("pnlList");
    // A read-only report list with row, multiple selection and no headers; it stays unsorted until
    // SortListBox or CheckDuplicate asks for sorting.
    ListBox = new TOlmListView(this);
    ListBox->SetName("ListBox");
    ListBox->SetParent(pnlList);
    ListBox->SetViewStyle(TViewStyle::vsReport);
    ListBox->SetMultiSelect(true);
    ListBox->SetRowSelect(true);
    ListBox->SetReadOnly(true);
    ListBox->SetShowColumnHeaders(false);
    ListBox->SetCursor(crHandPoint);
    ListBox->SetSortType(TSortType::stNone);
    ListBox->SetHideSelection(false);
    btnList = makeLookup("btnList", pnlList);
    btnList->SetAutoAlign(false);
    btnDelete = new TGSpeedButton(this);
    btnDelete->SetName("btnDelete");
    btnDelete->SetParent(pnlList);
    btnDelete->SetFlat(true);
    btnDelete->SetBounds(0, 0, 23, 23);
    btnDelete->SetGlyphIndex(47);
    btnClear = new TGSpeedButton(this);
    btnClear->SetName("btnClear");
    btnClear->SetParent(pnlList);
    btnClear->SetFlat(true);
    btnClear->SetBounds(0, 0, 23, 23);
    btnClear->SetGlyphIndex(4);
}

void TSelectPanel::WireEvents() {
    using rtl::MethodOf;
    chkChoice->SetOnClick(MethodOf<&TSelectPanel::ChoiceClick>(this));
    btnBegin->SetOnClick(MethodOf<&TSelectPanel::BeginClick>(this));
    btnFinal->SetOnClick(MethodOf<&TSelectPanel::FinalClick>(this));
    btnList->SetOnClick(MethodOf<&TSelectPanel::ListClick>(this));
    btnDelete->SetOnClick(MethodOf<&TSelectPanel::DeleteClick>(this));
    btnClear->SetOnClick(MethodOf<&TSelectPanel::ClearClick>(this));

    // Mouse events from every child; clicks from all but the check box and the buttons (a
    // double click from the check box too); keys from the check box, the edits and the list.
    for (TControl* c : std::initializer_list<TControl*>{
             chkChoice, pnlRange, lblBegin, edBegin, btnBegin, lblFinal, edFinal, btnFinal, pnlList,
             ListBox, btnList, btnDelete, btnClear}) {
        c->SetOnMouseDown(MethodOf<&TSelectPanel::ChildMouseDown>(this));
        c->SetOnMouseUp(MethodOf<&TSelectPanel::ChildMouseUp>(this));
        c->SetOnMouseMove(MethodOf<&TSelectPanel::ChildMouseMove>(this));
    }
    for (TControl* c : std::initializer_list<TControl*>{pnlRange, lblBegin, edBegin, lblFinal,
                                                        edFinal, pnlList, ListBox}) {
        c->SetOnClick(MethodOf<&TSelectPanel::ChildClick>(this));
        c->SetOnDblClick(MethodOf<&TSelectPanel::ChildDblClick>(this));
    }
    chkChoice->SetOnDblClick(MethodOf<&TSelectPanel::ChildDblClick>(this));
    for (TWinControl* c :
         std::initializer_list<TWinControl*>{chkChoice, edBegin, edFinal, ListBox}) {
        c->SetOnKeyDown(MethodOf<&TSelectPanel::ChildKeyDown>(this));
        c->SetOnKeyUp(MethodOf<&TSelectPanel::ChildKeyUp>(this));
        c->SetOnKeyPress(MethodOf<&TSelectPanel::ChildKeyPress>(this));
    }
    // Drags and docks from the check box, the inner panels, the edits and the list (and drags
    // from the labels) always come from the panel itself.
    for (TControl* c : std::initializer_list<TControl*>{chkChoice, pnlRange, lblBegin, edBegin,
                                                        lblFinal, edFinal, pnlList, ListBox}) {
        c->SetOnDragDrop(MethodOf<&TSelectPanel::ChildDragDrop>(this));
        c->SetOnDragOver(MethodOf<&TSelectPanel::ChildDragOver>(this));
        c->SetOnEndDrag(MethodOf<&TSelectPanel::ChildEndDrag>(this));
        c->SetOnStartDrag(MethodOf<&TSelectPanel::ChildStartDrag>(this));
        c->SetOnEndDock(MethodOf<&TSelectPanel::ChildEndDock>(this));
        c->SetOnStartDock(MethodOf<&TSelectPanel::ChildStartDock>(this));
    }
    for (TWinControl* c : std::initializer_list<TWinControl*>{chkChoice, pnlRange, edBegin, edFinal,
                                                              pnlList, ListBox}) {
        c->SetOnDockDrop(MethodOf<&TSelectPanel::ChildDockDrop>(this));
        c->SetOnDockOver(MethodOf<&TSelectPanel::ChildDockOver>(this));
        c->SetOnUnDock(MethodOf<&TSelectPanel::ChildUnDock>(this));
        c->SetOnGetSiteInfo(MethodOf<&TSelectPanel::ChildGetSiteInfo>(this));
    }
    // The list's own events feed the panel's item events; OnCompare and OnColumnClick drive the
    // sorting in SortByColumn.
    ListBox->SetOnSelectItem(MethodOf<&TSelectPanel::ListSelectItem>(this));
    ListBox->SetOnChange(MethodOf<&TSelectPanel::ListChange>(this));
    ListBox->SetOnChanging(MethodOf<&TSelectPanel::ListChanging>(this));
    ListBox->SetOnCompare(MethodOf<&TSelectPanel::ListCompare>(this));
    ListBox->SetOnColumnClick(MethodOf<&TSelectPanel::ListColumnClick>(this));
}

// ---- properties -------------------------------------------------------------------------------

void TSelectPanel::SetStyle(TSelectStyle v) {
    // Setting the same style is a no-op and fires no events.
    if (v == FStyle) return;
    TSelectStyle next = v;
    bool accept = true;
    // Outside design time the handler may change the target style or veto the change.
    if (!IsDesigning()) FOnStyleChanging(this, FStyle, next, accept);
    // A handler that turns the target back into the current style counts as a veto.
    if (!accept || next == FStyle) return;
    const TSelectStyle old = FStyle;
    FStyle = next;
    if (!IsDesigning()) UpdateVisibility();
    // The size swaps only when moving into or out of range style: discrete and user choice keep
    // the same size between them.
    const bool looksChange = (old == TSelectStyle::sp_Range) != (next == TSelectStyle::sp_Range);
    // A vertical range already holds the swapped size, since SetUseVertical swapped it. While
    // streaming, the stored bounds stand.
    if (looksChange && !FUseVertical && !ReadingParent()) SwapSize();
    Layout();
    // Fired after the new layout is in place.
    if (!IsDesigning()) FOnStyleChange(this, old, next);
}

void TSelectPanel::SetUserChoice(bool v) {
    // Ignored unless the style is user choice. Clicks on the box go through ChoiceClick; this
    // setter is the path taken from code and from streaming.
    if (FStyle != TSelectStyle::sp_UserChoice) return;
    chkChoice->SetChecked(v);
    FUserChoice = v;
    Layout();
    if (!IsDesigning()) {
        UpdateVisibility();
        FOnTypeClick(this);
    }
}

void TSelectPanel::SetHintWord(const std::string& v) {
    FHintWord = v;
    chkChoice->SetCaption(v);
    // The box is re-measured for the new caption.
    ResizeCheckBox();
}

void TSelectPanel::SetWords(TStringList& words, TStrings* source) {
    // A null source changes nothing. An empty source clears the words and leaves the label's
    // caption as it was.
    if (!source) return;
    words.Clear();
    if (source->Count() == 0) return;
    // At most the first two entries are kept, one for each layout.
    for (int i = 0; i < std::min(2, source->Count()); ++i)
        words.Add(source->Get(i));
    // The label is picked by which list was passed in.
    TLabel* label = &words == FBeginWords.get() ? lblBegin : lblFinal;
    // User choice uses the vertical layout, so it shows entry 1; Word falls back to entry 0 for a
    // one-word list.
    label->SetCaption(*Word(words, FStyle == TSelectStyle::sp_UserChoice ? 1 : 0));
    Layout();
}

void TSelectPanel::SetChildHints(TStrings* v) {
    // Assign fires the list's OnChange, which calls ApplyHints.
    if (v) FChildHints->Assign(*v); // OnChange hands the hints out
}

void TSelectPanel::ApplyHints(TObject*) {
    TControl* targets[] = {chkChoice, edBegin, btnBegin,  edFinal, btnFinal,
                           ListBox,   btnList, btnDelete, btnClear};
    // Hints go out by position: with fewer than nine, the later children keep their old hints, and
    // entries past nine are ignored.
    for (int i = 0; i < std::min(9, FChildHints->Count()); ++i)
        targets[i]->SetHint(FChildHints->Get(i));
}

void TSelectPanel::SetUseVertical(bool v) {
    // Only the range style knows this setting; in any other style, or when nothing changes, it is
    // ignored.
    if (FStyle != TSelectStyle::sp_Range || v == FUseVertical) return;
    FUseVertical = v;
    // The panel takes its other stored size, except while the form is being read.
    if (!ReadingParent()) SwapSize();
    Layout();
}

void TSelectPanel::SetCanOpenWin(bool v) {
    if (v == FCanOpenWin) return;
    FCanOpenWin = v;
    // HorizontalRange also leaves room for the begin and final buttons only while they are shown.
    for (TControl* b : {btnList, btnBegin, btnFinal})
        b->SetVisible(v);
    Layout();
}

void TSelectPanel::SetGlyphIndex(int v) {
    if (v == FGlyphIndex) return;
    // The begin button is tried first. The index is kept only when it lies between 1 and
    // GetMaxBmpID and gives a non-empty glyph; otherwise FGlyphIndex stays as it was.
    btnBegin->SetGlyphIndex(v);
    const bool shown = v >= 1 && v <= GetMaxBmpID() && !btnBegin->Glyph()->Empty();
    if (shown) FGlyphIndex = v;
    // The button's own reading of the index is copied to the other two; a rejected index gives
    // them all 0.
    const int n = shown ? btnBegin->GlyphIndex() : 0;
    for (TGSpeedButton* b :
         {static_cast<TGSpeedButton*>(btnBegin), static_cast<TGSpeedButton*>(btnFinal),
          static_cast<TGSpeedButton*>(btnList)}) {
        b->SetGlyphIndex(n);
    }
}

void TSelectPanel::SetEditMask(const std::string& v) {
    FEditMask = v;
    // An edit that showed the old mask's empty text is empty under the new one too.
    const std::string oldEmpty = FEmptyMaskText;
    // A begin text equal to the old mask's empty text is carried over as "", so it becomes the new
    // mask's empty text.
    const std::string text = edBegin->Text() == oldEmpty ? "" : edBegin->Text();
    const bool finalEmpty = edFinal->Text() == oldEmpty;
    // Only the begin edit's change events are held back while its text is shuffled.
    TChangeGuard guard(edBegin);
    edBegin->SetText("");
    edBegin->SetEditMask(v);
    edFinal->SetEditMask(v);
    // Cleared under the new mask: without one the empty text is empty.
    edBegin->SetText("");
    // What an empty edit shows under this mask. OrderRange and ReadDate treat that text as blank.
    FEmptyMaskText = edBegin->Text();
    edBegin->SetText(text);
    // The final edit is cleared only when it was empty under the old mask; otherwise it keeps what
    // its new mask makes of its text.
    if (finalEmpty) edFinal->SetText("");
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate v) {
    FCheckDuplicate = v;
    ListBox->SetCheckDuplicate(v);
    // Duplicates are removed only between neighbours, so checking turns sorting on. Setting
    // cd_None leaves the sort as it was.
    if (v != TCheckDuplicate::cd_None) SetSortListBox(true);
    // Existing duplicates are removed at once, but only while the list is the panel on show.
    if (!IsRangeMode()) ListBox->RemoveDuplicates();
}

bool TSelectPanel::SortListBox() const {
    return ListBox->SortType() != TSortType::stNone;
}

void TSelectPanel::SetSortListBox(bool v) {
    ListBox->SetSortType(v ? TSortType::stText : TSortType::stNone);
}

TListItems* TSelectPanel::Items() const {
    return ListBox->Items();
}

void TSelectPanel::SetItems(TListItems* v) {
    if (v) ListBox->Items()->Assign(v);
}

TListColumns* TSelectPanel::Columns() const {
    return ListBox->Columns();
}

void TSelectPanel::SetColumns(TListColumns* v) {
    if (v) ListBox->Columns()->Assign(v);
}

// Rebuilt from the columns on each call into a reused member, so the returned pointer stays valid
// and is refreshed at the next call.
TStrings* TSelectPanel::ColumnCaptions() const {
    FColumnCaptions->Clear();
    for (int i = 0; i < ListBox->Columns()->Count(); ++i)
        FColumnCaptions->Add(ListBox->Column(i)->Caption());
    return FColumnCaptions.get();
}

void TSelectPanel::SetColumnCaptions(TStrings* v) {
    if (!v) return;
    ListBox->Columns()->Clear();
    for (int i = 0; i < v->Count(); ++i) {
        TListColumn* column = ListBox->Columns()->Add();
        column->SetCaption(v->Get(i));
        column->SetWidth(-2); // as wide as its caption
    }
}

bool TSelectPanel::ShowColumnHeader() const {
    return ListBox->ShowColumnHeaders();
}

void TSelectPanel::SetShowColumnHeader(bool v) {
    ListBox->SetShowColumnHeaders(v);
}

bool TSelectPanel::HideSelection() const {
    return ListBox->HideSelection();
}

void TSelectPanel::SetHideSelection(bool v) {
    ListBox->SetHideSelection(v);
}

bool TSelectPanel::ColumnsAutoSize() const {
    return ListBox->ColumnsAutoSize();
}

void TSelectPanel::SetColumnsAutoSize(bool v) {
    ListBox->SetColumnsAutoSize(v);
}

// ---- state ------------------------------------------------------------------------------------

bool TSelectPanel::IsRangeMode() const {
    // The range pair is in use for range style, or for user choice while the box is checked.
    return FStyle == TSelectStyle::sp_Range ||
           (FStyle == TSelectStyle::sp_UserChoice && chkChoice->Checked());
}

void TSelectPanel::UpdateVisibility() {
    // The same test as IsRangeMode: one of the two inner panels is shown at a time.
    const bool choice = FStyle == TSelectStyle::sp_UserChoice;
    chkChoice->SetVisible(choice);
    const bool range = FStyle == TSelectStyle::sp_Range || (choice && chkChoice->Checked());
    pnlRange->SetVisible(range);
    pnlList->SetVisible(!range);
}

bool TSelectPanel::ReadingParent() const {
    // True while this panel, its parent or its owner is reading a stream; at those times the size
    // swaps are skipped so the streamed bounds stand.
    if (IsLoading()) return true;
    for (const TComponent* c :
         {static_cast<const TComponent*>(Parent()), static_cast<const TComponent*>(Owner())})
        if (c && c->HasState(TComponentStateItem::csReading)) return true;
    return false;
}

void TSelectPanel::SwapSize() {
    // For example, 353x45 with 353x90 stored becomes 353x90 and stores 353x45, ready for the way
    // back. The SetBounds call lays the panel out again.
    const int w = Width(), h = Height();
    SetBounds(Left(), Top(), FOtherWidth, FOtherHeight);
    FOtherWidth = w;
    FOtherHeight = h;
}

void TSelectPanel::SetFocus() {
    TGroupBox::SetFocus();
    // In list mode focus goes on to the list.
    if (!IsRangeMode() && ListBox->CanFocus()) ListBox->SetFocus();
}

void TSelectPanel::SetEnabled(bool v) {
    // Records the requested state.
    FEnabledState = v;
    TGroupBox::SetEnabled(v);
    // Every nested control follows, including the edits and buttons on the inner panels.
    SetEnabledDeep(this, v);
}

void TSelectPanel::SetEnabledDeep(TWinControl* parent, bool v) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        c->SetEnabled(v);
        // Recurses only into windowed children, which can hold controls of their own.
        if (c->InheritsFrom(TWinControl::StaticClassInfo()))
            SetEnabledDeep(static_cast<TWinControl*>(c), v);
    }
}

void TSelectPanel::SetBounds(int left, int top, int width, int height) {
    // Only a change of size needs a new layout; a move does not.
    const bool resized = width != Width() || height != Height();
    TGroupBox::SetBounds(left, top, width, height);
    if (resized) Layout();
}

void TSelectPanel::WndProc(TMessage& message) {
    TGroupBox::WndProc(message);
    // The children follow the font first; the caption's height places the inner panels.
    if (message.Msg == CM_FONTCHANGED || message.Msg == CM_TEXTCHANGED) Layout();
}

void TSelectPanel::Loaded() {
    TGroupBox::Loaded();
    // After loading, the children follow the streamed Style and the state of the check box.
    UpdateVisibility();
    Layout();
}

// ---- layout -----------------------------------------------------------------------------------

int TSelectPanel::TextHeight(const std::string& text, const TFont* font) const {
    TCanvas* canvas = FMeasure->Canvas();
    // The panel's own measuring canvas, given the font to measure with.
    canvas->Font()->Assign(font);
    return canvas->TextHeight(text);
}

void TSelectPanel::ResizeCheckBox() {
    TCanvas* canvas = FMeasure->Canvas();
    canvas->Font()->Assign(chkChoice->Font());
    // The text's width plus 24 and its height plus 2: a 60x14 caption gives an 84x16 box.
    chkChoice->SetBounds(chkChoice->Left(), chkChoice->Top(), canvas->TextWidth(FHintWord) + 24,
                         canvas->TextHeight(FHintWord) + 2);
}

void TSelectPanel::PlaceValuePanel(TPanel* active, TPanel* other) {
    // The inner panels start below the group box caption: a 12 px caption puts them at 15.
    const int top = TextHeight(Caption(), Font()) + 3;
    const int left = 2;
    const int bevel = active->BevelWidth();
    // For a 353x45 panel with a 12 px caption and a bevel of 1: height 45-15-1-2 = 27, width
    // 353-2-1-2 = 348. Both panels get the same bounds, and UpdateVisibility decides which one
    // shows.
    const int height = Height() - top - bevel - 2, width = Width() - left - bevel - 2;
    active->SetBounds(left, top, width, height);
    other->SetBounds(left, top, width, height);
}

void TSelectPanel::ChoiceLook() {
    chkChoice->SetBounds(16, TextHeight(Caption(), Font()) + 1, chkChoice->Width(),
                         chkChoice->Height());
    // Both panels get the same bounds whichever is active; visibility picks the one shown.
    TPanel* active = FUserChoice ? pnlRange : pnlList;
    TPanel* other = FUserChoice ? pnlList : pnlRange;
    const int left = 2;
    // The panels start one caption line below the check box.
    const int top = chkChoice->Top() + TextHeight(chkChoice->Caption(), chkChoice->Font()) + 2;
    const int height = Height() - top - 2, width = Width() - left - 2;
    active->SetBounds(left, top, width, height);
    other->SetBounds(left, top, width, height);
}

namespace {

// A label beside an edit at the edit's top stands on the baseline of the edit's text: the
// edit centres its line, the auto-sized label is one line high.
int LabelTop(int editTop, const TControl& edit, const TControl& label) {
    // A 24 px edit and a 14 px label give an offset of 5. A taller label sits at the edit's top.
    return editTop + std::max(0, (edit.Height() - label.Height()) / 2);
}

} // namespace

void TSelectPanel::HorizontalRange() {
    if (const std::string* w = Word(*FBeginWords, 0)) lblBegin->SetCaption(*w);
    if (const std::string* w = Word(*FFinalWords, 0)) lblFinal->SetCaption(*w);
    // The edits are centred vertically in the range panel.
    const int top = (pnlRange->Height() - edBegin->Height()) / 2;
    lblBegin->SetBounds(2, LabelTop(top, *edBegin, *lblBegin), lblBegin->Width(),
                        lblBegin->Height());
    // Room for both buttons and the 2 px gap after each one.
    const int buttons = FCanOpenWin ? btnBegin->Width() + btnFinal->Width() + 4 : 0;
    // The width left over is split between the two edits. Panel 348, begin label at 2 and 12 wide,
    // final label 12 wide, buttons 50: (348-2-12-12-4-50)/2-1 = 133.
    const int w = (pnlRange->Width() - lblBegin->Left() - lblBegin->Width() - lblFinal->Width() -
                   4 - buttons) /
                      2 -
                  1;
    edBegin->SetBounds(lblBegin->Left() + lblBegin->Width() + 1, top, w, edBegin->Height());
    const int edBeginRight = edBegin->Left() + edBegin->Width();
    // Without buttons the final label starts 4 px after the begin edit; with them, 2 px after the
    // begin button.
    int finalLeft = edBeginRight + 4;
    if (FCanOpenWin) {
        btnBegin->SetBounds(edBeginRight + 2, top, btnBegin->Width(), btnBegin->Height());
        finalLeft = btnBegin->Left() + btnBegin->Width() + 2;
    }
    lblFinal->SetBounds(finalLeft, LabelTop(top, *edFinal, *lblFinal), lblFinal->Width(),
                        lblFinal->Height());
    edFinal->SetBounds(lblFinal->Left() + lblFinal->Width() + 2, top, w, edFinal->Height());
    if (FCanOpenWin)
        btnFinal->SetBounds(edFinal->Left() + edFinal->Width() + 2, top, btnFinal->Width(),
                            btnFinal->Height());
}

void TSelectPanel::VerticalRange() {
    if (const std::string* w = Word(*FBeginWords, 1)) lblBegin->SetCaption(*w);
    if (const std::string* w = Word(*FFinalWords, 1)) lblFinal->SetCaption(*w);
    // The spare height is split into three equal gaps (above, between, below). A 90 px panel with
    // two 24 px edits gives g = 14, so the edits sit at 14 and 52.
    const int g = (pnlRange->Height() - edBegin->Height() - edFinal->Height()) / 3;
    lblBegin->SetBounds(2, LabelTop(g, *edBegin, *lblBegin), lblBegin->Width(), lblBegin->Height());
    int width = pnlRange->Width() - lblBegin->Left() - lblBegin->Width() - 2;
    // The button's width is kept free only while the buttons are shown.
    if (FCanOpenWin) width -= btnBegin->Width() + 2;
    edBegin->SetBounds(lblBegin->Left() + lblBegin->Width() + 2, g, width, edBegin->Height());
    // The buttons are placed even when hidden, so they are already in place once CanOpenWin shows
    // them.
    btnBegin->SetBounds(edBegin->Left() + edBegin->Width() + 1, g, btnBegin->Width(),
                        btnBegin->Height());
    const int top = g + g + edBegin->Height();
    lblFinal->SetBounds(2, LabelTop(top, *edFinal, *lblFinal), lblFinal->Width(),
                        lblFinal->Height());
    // The final row lines up under the begin row.
    edFinal->SetBounds(edBegin->Left(), top, edBegin->Width(), edFinal->Height());
    btnFinal->SetBounds(btnBegin->Left(), top, btnFinal->Width(), btnFinal->Height());
}

void TSelectPanel::ListLayout() {
    // The list fills the panel's height and leaves a column on the right for the buttons, which
    // are stacked from the top: lookup, delete, clear.
    ListBox->SetBounds(ListBox->Left(), 0,
                       pnlList->Width() - ListBox->Left() - btnList->Width() - 3,
                       pnlList->Height());
    const int left = ListBox->Width() + 2;
    btnList->SetBounds(left, 0, btnList->Width(), btnList->Height());
    btnDelete->SetBounds(left, btnList->Top() + btnList->Height(), btnDelete->Width(),
                         btnDelete->Height());
    btnClear->SetBounds(left, btnDelete->Top() + btnDelete->Height(), btnClear->Width(),
                        btnClear->Height());
}

void TSelectPanel::Layout() {
    // Nothing happens until the constructor has built the children, nor once destruction has
    // begun.
    if (!FCreated || IsDestroying()) return;
    ResizeCheckBox();
    switch (FStyle) {
    case TSelectStyle::sp_Range:
        chkChoice->SetVisible(false);
        PlaceValuePanel(pnlRange, pnlList);
        if (FUseVertical)
            VerticalRange();
        else
            HorizontalRange();
        break;
    case TSelectStyle::sp_Discrete:
        chkChoice->SetVisible(false);
        PlaceValuePanel(pnlList, pnlRange);
        ListLayout();
        break;
    case TSelectStyle::sp_UserChoice:
        chkChoice->SetVisible(true);
        // User choice lays out both panels, the range one always in its vertical form, since the
        // check box can show either one.
        ChoiceLook();
        VerticalRange();
        ListLayout();
        break;
    }
}

// ---- range order ------------------------------------------------------------------------------

double TSelectPanel::ReadDate(const std::string& text) const {
    std::string t = rtl::Trim(text);
    // Empty text, the mask's empty text or an empty DateSign reads as 0.
    if (t.empty() || t == rtl::Trim(FEmptyMaskText) || FDateSign.empty()) return 0;
    const int signs = CountOf(t, FDateSign);
    // With one sign the text holds a month only, and day 01 is added with sign "/": YYYY/MM
    // "2023/05" becomes "2023/05/01", MMDDYYYY "05/2023" becomes "05/01/2023", DDMMYYYY "05/2023"
    // becomes "01/05/2023".
    if (signs == 1) {
        switch (FDateType) {
        case TDateType::dt_MMDDYYYY:
            t = t.substr(0, std::min<size_t>(2, t.size())) + FDateSign + "01" +
                t.substr(std::min<size_t>(2, t.size()));
            break;
        case TDateType::dt_DDMMYYYY:
            t = "01" + FDateSign + t;
            break;
        default:
            t += FDateSign + "01";
            break;
        }
    } else if (signs != 2) {
        return 0;
    }
    // Exactly three numeric parts are needed; anything else reads as 0.
    std::vector<std::string> parts = rtl::SplitString(t, FDateSign);
    if (parts.size() != 3) return 0;
    int p[3];
    for (int i = 0; i < 3; ++i)
        if (!rtl::TryStrToInt(rtl::Trim(parts[size_t(i)]), p[i])) return 0;
    // Year, month, day is the default order, used for dt_YYYYMMDD and dt_NoneCare.
    int y = p[0], m = p[1], d = p[2];
    switch (FDateType) {
    case TDateType::dt_MMDDYYYY:
        y = p[2], m = p[0], d = p[1];
        break;
    case TDateType::dt_DDMMYYYY:
        y = p[2], m = p[1], d = p[0];
        break;
    case TDateType::dt_YYMMDD:
    case TDateType::dt_YYYMMDD:
        // For these two types, 1911 is added to the first part: "112/03/05" gives 2023-03-05.
        y = p[0] + 1911;
        break;
    default:
        break;
    }
    rtl::TDateTime date = 0;
    // A date that cannot be encoded, such as month 13, reads as 0.
    return rtl::TryEncodeDate(y, m, d, date) ? date : 0;
}

void TSelectPanel::OrderRange() {
    // Unless the mask starts with '!', both edits are trimmed in place first.
    if (FEditMask.empty() || FEditMask[0] != '!') {
        edBegin->SetText(rtl::Trim(edBegin->Text()));
        edFinal->SetText(rtl::Trim(edFinal->Text()));
    }
    const std::string b = edBegin->Text(), e = edFinal->Text();
    // There is nothing to order while either end is empty.
    if (b.empty() || e.empty()) return;
    // An end counts as blank when it shows the mask's empty text, or, with UseDiscard, when its
    // trimmed text is the discard word.
    auto blankOrDiscarded = [&] {
        if (b == FEmptyMaskText || e == FEmptyMaskText) return true;
        return FUseDiscard && (rtl::Trim(b) == FDiscard || rtl::Trim(e) == FDiscard);
    };
    bool swap = false;
    switch (FValueType) {
    case TValueType::vt_Number:
        // An integer compare that ignores blanks; unreadable text counts as 0. Begin "10" and
        // final "abc" swap, giving begin "abc".
        swap = IntValue(e) < IntValue(b);
        break;
    case TValueType::vt_String:
    case TValueType::vt_Time:
        // A byte-wise compare, so "9" against "10" swaps; times compare right only when written to
        // the same width.
        swap = !blankOrDiscarded() && b > e;
        break;
    case TValueType::vt_Date:
        if (!FAutoChangeDateSite || blankOrDiscarded()) break;
        // Dates are ordered only with AutoChangeDateSite. dt_NoneCare compares the texts; other
        // types compare parsed dates, and an unreadable date reads 0, so it goes first.
        swap = FDateType == TDateType::dt_NoneCare ? b > e : ReadDate(b) > ReadDate(e);
        break;
    case TValueType::vt_Float:
        swap = FloatValue(e) < FloatValue(b);
        break;
    case TValueType::vt_OtherMask:
        break;
    }
    if (!swap) return;
    // The two texts trade places.
    edBegin->SetText(e);
    edFinal->SetText(b);
}

void TSelectPanel::DoExit() {
    // Ordered before the inherited exit, so OnExit handlers see the range in order.
    OrderRange();
    TGroupBox::DoExit();
}

// ---- the children's events --------------------------------------------------------------------

void TSelectPanel::ChoiceClick(TObject*) {
    if (FStyle != TSelectStyle::sp_UserChoice) return;
    // The box's new state is recorded, the panel is laid out again and the matching inner panel is
    // shown.
    FUserChoice = chkChoice->Checked();
    Layout();
    UpdateVisibility();
    if (!IsDesigning()) FOnTypeClick(this);
}

void TSelectPanel::Lookup(TWinControl* control) {
    // Nothing happens at design time.
    if (IsDesigning()) return;
    // The control is focused first, then named in the lookup request sent to the owner, and then
    // in OnOpenWinClick.
    if (control->CanFocus()) control->SetFocus();
    SendLookupRequest(Owner(), control);
    FOnOpenWinClick(this, control);
}

void TSelectPanel::BeginClick(TObject*) {
    Lookup(edBegin);
}

void TSelectPanel::FinalClick(TObject*) {
    Lookup(edFinal);
}

void TSelectPanel::ListClick(TObject*) {
    Lookup(ListBox);
}

void TSelectPanel::DeleteClick(TObject*) {
    bool accept = true;
    // The handler gets the delete button as sender and may veto the delete.
    if (!IsDesigning()) FOnDeleteClick(btnDelete, accept);
    if (!accept) return;
    // Deletes from the end, so removing a row does not shift the ones not yet checked.
    for (int i = ListBox->Items()->Count() - 1; i >= 0; --i)
        if (ListBox->Items()->Item(i)->Selected()) ListBox->Items()->Delete(i);
}

void TSelectPanel::ClearClick(TObject*) {
    // The rows are cleared without asking; OnClearClick comes afterwards.
    ListBox->ClearRows();
    if (ListBox->CanFocus()) ListBox->SetFocus();
    if (!IsDesigning()) FOnClearClick(btnClear);
}

TObject* TSelectPanel::ForwardSender(TObject* sender) const {
    // The edits and the list report themselves; every other child (check box, inner panels,
    // labels, buttons) reports as the panel.
    return sender == edBegin || sender == edFinal || sender == ListBox
               ? sender
               : const_cast<TSelectPanel*>(this);
}

TPoint TSelectPanel::ToPanel(TControl* child, int x, int y) const {
    // Adds each Left/Top on the way up to the panel. A press at 5,5 in an edit at 150,10 on an
    // inner panel at 2,15 gives 157,30.
    for (TControl* c = child; c && c != this; c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
    return {x, y};
}

void TSelectPanel::ChildMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                  int y) {
    TObject* to = ForwardSender(sender);
    // Coordinates are converted only when the event is reported as the panel; the edits and the
    // list keep their own.
    TPoint p = to == this ? ToPanel(static_cast<TControl*>(sender), x, y) : TPoint{x, y};
    FOnMouseDown(to, button, shift, p.X, p.Y);
}

void TSelectPanel::ChildMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x,
                                int y) {
    TObject* to = ForwardSender(sender);
    TPoint p = to == this ? ToPanel(static_cast<TControl*>(sender), x, y) : TPoint{x, y};
    FOnMouseUp(to, button, shift, p.X, p.Y);
}

void TSelectPanel::ChildMouseMove(TObject* sender, TShiftState shift, int x, int y) {
    TObject* to = ForwardSender(sender);
    TPoint p = to == this ? ToPanel(static_cast<TControl*>(sender), x, y) : TPoint{x, y};
    FOnMouseMove(to, shift, p.X, p.Y);
}

void TSelectPanel::ChildClick(TObject* sender) {
    FOnClick(ForwardSender(sender));
}

void TSelectPanel::ChildDblClick(TObject* sender) {
    FOnDblClick(ForwardSender(sender));
}

void TSelectPanel::ChildDragDrop(TObject* sender, TObject* source, int x, int y) {
    // Drops are always reported as the panel, in panel coordinates.
    TPoint p = ToPanel(static_cast<TControl*>(sender), x, y);
    FOnDragDrop(this, source, p.X, p.Y);
}

void TSelectPanel::ChildDragOver(TObject* sender, TObject* source, int x, int y, TDragState state,
                                 bool& accept) {
    // A panel that does not take drops refuses them over its children too; otherwise a drop
    // would be taken and go nowhere.
    if (!FOnDragOver) {
        accept = false;
        return;
    }
    TPoint p = ToPanel(static_cast<TControl*>(sender), x, y);
    FOnDragOver(this, source, p.X, p.Y, state, accept);
}

void TSelectPanel::ChildEndDrag(TObject* sender, TObject* target, int x, int y) {
    TPoint p = ToPanel(static_cast<TControl*>(sender), x, y);
    FOnEndDrag(this, target, p.X, p.Y);
}

void TSelectPanel::ChildStartDrag(TObject*, TDragObject*& dragObject) {
    // The handler may supply the drag object.
    FOnStartDrag(this, dragObject);
}

void TSelectPanel::ChildEndDock(TObject* sender, TObject* target, int x, int y) {
    TPoint p = ToPanel(static_cast<TControl*>(sender), x, y);
    FOnEndDock(this, target, p.X, p.Y);
}

void TSelectPanel::ChildStartDock(TObject*, TDragDockObject*& dragObject) {
    FOnStartDock(this, dragObject);
}

void TSelectPanel::ChildDockDrop(TObject* sender, TDragDockObject* source, int x, int y) {
    TPoint p = ToPanel(static_cast<TControl*>(sender), x, y);
    FOnDockDrop(this, source, p.X, p.Y);
}

void TSelectPanel::ChildDockOver(TObject* sender, TDragDockObject* source, int x, int y,
                                 TDragState state, bool& accept) {
    TPoint p = ToPanel(static_cast<TControl*>(sender), x, y);
    FOnDockOver(this, source, p.X, p.Y, state, accept);
}

void TSelectPanel::ChildUnDock(TObject*, TControl* client, TWinControl* newTarget, bool& allow) {
    FOnUnDock(this, client, newTarget, allow);
}

void TSelectPanel::ChildGetSiteInfo(TObject* sender, TControl* dockClient, TRect& influenceRect,
                                    TPoint mousePos, bool& canDock) {
    // The handler sees the rectangle in the panel's coordinates; what it makes of it goes back
    // in the child's.
    TPoint o = ToPanel(static_cast<TControl*>(sender), 0, 0);
    OffsetRect(influenceRect, o.X, o.Y);
    FOnGetSiteInfo(this, dockClient, influenceRect, {mousePos.X + o.X, mousePos.Y + o.Y}, canDock);
    // Back into the child's coordinates for the caller.
    OffsetRect(influenceRect, -o.X, -o.Y);
}

void TSelectPanel::ChildKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    // Keys keep the child as sender, the check box included, unlike the click and mouse events.
    FOnKeyDown(sender, key, shift);
}

void TSelectPanel::ChildKeyUp(TObject* sender, uint16_t& key, TShiftState shift) {
    FOnKeyUp(sender, key, shift);
}

void TSelectPanel::ChildKeyPress(TObject* sender, char32_t& key) {
    FOnKeyPress(sender, key);
}

void TSelectPanel::ListSelectItem(TObject* sender, TListItem* item, bool selected) {
    // The index is -1 when no item is given.
    FOnItemSelect(sender, item, item ? item->Index() : -1, selected);
}

void TSelectPanel::ListChange(TObject* sender, TListItem* item, TItemChange change) {
    FOnItemChange(sender, item, change);
}

void TSelectPanel::ListChanging(TObject* sender, TListItem* item, TItemChange change, bool& allow) {
    FOnItemChanging(sender, item, change, allow);
}

// The primary column, then the caption (unless that was the primary), then sub-item 1 (unless
// compared already); texts without regard to case.
void TSelectPanel::ListCompare(TObject*, TListItem* a, TListItem* b, int, int& compare) {
    int r = rtl::CompareText(ColumnText(a, FSortColumn), ColumnText(b, FSortColumn));
    if (r == 0 && FSortColumn != 0) r = rtl::CompareText(a->Caption(), b->Caption());
    // Column 1, the first sub-item, breaks any remaining tie, unless it was the primary column.
    if (r == 0 && FSortColumn != 1) r = rtl::CompareText(ColumnText(a, 1), ColumnText(b, 1));
    // Descending order negates the result.
    compare = FSortAscending ? r : -r;
}

void TSelectPanel::ListColumnClick(TObject*, TListColumn* column) {
    // A click without a column is ignored.
    if (column) SortByColumn(column->Index());
}

void TSelectPanel::SortByColumn(int column) {
    // Clicking the same column again reverses the direction; a new column starts ascending.
    // AlphaSort then sorts again through ListCompare.
    if (column == FSortColumn) {
        FSortAscending = !FSortAscending;
    } else {
        FSortColumn = column;
        FSortAscending = true;
    }
    ListBox->AlphaSort();
}

} // namespace components
