// The condition form: creation, initialisation from the shell's parameters, showing, the
// keyboard, pages, condition data and run parameters. Services, messages, dates and required
// fields are in BaseGeneU.cpp.
#include "framework/BaseGene.h"

#include "components/CompUtils.h"
#include "components/DBLabel.h"
#include "components/ExtPage.h"
#include "components/F2Button.h"
#include "components/KtRadioGroup.h"
#include "components/SelectPnl.h"
#include "framework/SchemeImages.h"
#include "services/CompProps.h"

#include "platform/db/Fields.h"
#include "platform/db/wwClient.h"
#include "platform/midas/SConnect.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/ToolBar.h"
#include "platform/win/DynLib.h"
#include "platform/win/Paths.h"

#include <algorithm>

using components::TKtRadioGroup;
using components::TSelectPanel;
using ole::Variant;

namespace {

// Copied into FVersion by FormCreate; the form carries this text as its version and nothing here
// reads it further.
constexpr const char* FrameworkVersion = "870401-0.00.00";
// The stand-alone start (a program rather than the plug-in library) logs in as this user to
// the demo company.
constexpr const char* StandAloneUser = "796";
// SetModuleFile passes this as both the company id (entry 1) and the company database (entry 2) of
// the stand-alone parameters.
constexpr const char* StandAloneDB = "DEMO";

// Windows virtual-key codes that FormKeyDown tests: Page Up, Page Down, F1, and the V of
// Ctrl+Alt+V.
constexpr uint16_t VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_F1 = 0x70, VK_V = 0x56;

// A null object is never of any class, so callers can pass an Owner() or a lookup result without
// testing it first.
bool IsA(const rtl::TObject* o, const rtl::TClassInfo& c) {
    return o && o->InheritsFrom(c);
}

// A range-form panel takes the focus in its begin edit, a list-form one in its list.
bool PanelInRange(const TSelectPanel* p) {
    // sp_Discrete, and sp_UserChoice with UserChoice off, both count as list form, so
    // FocusFirstOfPage focuses ListBox for them.
    return p->Style() == components::TSelectStyle::sp_Range ||
           (p->Style() == components::TSelectStyle::sp_UserChoice && p->UserChoice());
}

// Gives the upper bound of the first dimension, or -1 for a non-array. Callers then test "high >=
// i" before reading entry i; a five-entry array based at 0 gives 4.
int HighBound(const Variant& v) {
    return ole::VarIsArray(v) ? ole::VarArrayHighBound(v, 1) : -1;
}

// Empty or Null are the only values CheckFilled treats as unfilled.
bool IsBlankValue(const Variant& v) {
    return v.IsEmpty() || v.IsNull();
}

} // namespace

// ---- creation ---------------------------------------------------------------------------------

TfrmBaseGene::TfrmBaseGene(vcl::TComponent* owner) : TKTForm(owner) {}

// The counter, validator and F2 window are released before the main connection closes; the app
// server and work center only after it. A form using a local server keeps its connection open.
TfrmBaseGene::~TfrmBaseGene() {
    FCounter = Variant();
    FValidator = Variant();
    FF2Window = Variant();
    if (MainMidas && !FLocalServer) {
        try {
            MainMidas->SetConnected(false);
        } catch (const std::exception&) {
            // A connection that fails while closing has nothing left to lose.
        }
    }
    FAppServer = Variant();
    FWorkCenter = Variant();
}

void TfrmBaseGene::BeforeDestruction() {
    TKTForm::BeforeDestruction();
}

// The published names here are what the class info can find at run time. ToolButton1Click looks up
// the four view methods through it, so a descendant's method of the same name answers instead.
void TfrmBaseGene::DeclarePublished(rtl::TClassBuilder<TfrmBaseGene>& c) {
    c.Event("OnDateFieldEnter", &TfrmBaseGene::FOnDateFieldEnter);
    c.Event("OnDateFieldExit", &TfrmBaseGene::FOnDateFieldExit);
    c.Event("OnRequiredExit", &TfrmBaseGene::FOnRequiredExit);
    c.Bool("WantLog", &TfrmBaseGene::WantLog, &TfrmBaseGene::SetWantLog);
    c.Method<&TfrmBaseGene::ViewIconExecute>("ViewIconExecute");
    c.Method<&TfrmBaseGene::ViewSmallIconExecute>("ViewSmallIconExecute");
    c.Method<&TfrmBaseGene::ViewListExecute>("ViewListExecute");
    c.Method<&TfrmBaseGene::ViewReportExecute>("ViewReportExecute");
}

// Runs before InitializeForm. It clears the identity that InitializeForm tests (FCompanyID),
// points the published date and required-field events at this form's own handlers, and makes the
// active control the form itself until focus moves.
void TfrmBaseGene::FormCreate(rtl::TObject* Sender) {
    TKTForm::FormCreate(Sender);
    if (SystemCodePage() == "950") rtl::DateSeparator = '/';
    FVersion = FrameworkVersion;
    FParentWnd = 0;
    FCompanyID.clear();
    FProgramID.clear();
    FProgramName.clear();
    FRequiredFields.clear();
    FDateFields.clear();
    FOnDateFieldEnter = rtl::MethodOf<&TfrmBaseGene::DateFieldEnter>(this);
    FOnDateFieldExit = rtl::MethodOf<&TfrmBaseGene::DateFieldExit>(this);
    FOnRequiredExit = rtl::MethodOf<&TfrmBaseGene::RequiredExit>(this);
    FCheckFailed = FSysPageReady = FPageChanging = false;
    FLastFocused = this;
    FInteractive = true;
    SetOnActiveControlChange(rtl::MethodOf<&TfrmBaseGene::ActiveControlChanged>(this));
    LocalizeDataSets();
    FDateEnvList = std::make_unique<rtl::TStringList>();
    // Every owned component that has an ImeName gets it cleared, and every TF2Button is made flat.
    for (int i = 0; i < ComponentCount(); ++i) {
        vcl::TComponent* c = Components(i);
        if (HasProperty(c, "ImeName")) SetStrProperty(c, "ImeName", "");
        if (IsA(c, components::TF2Button::StaticClassInfo()))
            static_cast<components::TF2Button*>(c)->SetFlat(true);
    }
    LoadSchemeImages(ImageList1, ImageList2);
    // The scheme rows are kept in the order the scheme panel lists them.
    if (ClientDataSet1) {
        // The three-field index sorts ClientDataSet1's rows by NCONDITION, then CREATOR, then
        // PROGRAMME.
        ClientDataSet1->IndexDefs().push_back({"Index1", "NCONDITION;CREATOR;PROGRAMME"});
        ClientDataSet1->SetIndexName("Index1");
    }
}

// A library module waits for the host to call InitializeForm. Any other module initialises at once
// with a three-entry identity, so its high bound is 2 and it has no parent window or host object.
void TfrmBaseGene::SetModuleFile(const std::string& Path) {
    FModuleFile = Path;
    if (!IsLibraryModule()) {
        Variant params = ole::VarArrayOf(
            {Variant(StandAloneUser), Variant(StandAloneDB), Variant(StandAloneDB)});
        InitializeForm(params);
    }
}

bool TfrmBaseGene::IsLibraryModule() const {
    // The plug-in's module is "X.Dll" on the system and "X.so" here.
    const std::string ext = rtl::UpperCase(win::ExtractFileExt(FModuleFile));
    // Both sides are upper-cased, so ".dll", ".Dll" and ".so" all count as the plug-in library.
    return ext == ".DLL" || ext == ".SO";
}

// ---- initialisation ---------------------------------------------------------------------------

bool TfrmBaseGene::InitializeForm(const Variant& Params) {
    // A second call is refused, as is a call after FormCreate's reset has been overwritten by a
    // company id. Only the first set of parameters ever takes effect.
    if (!FCompanyID.empty() || FInitialised) return false;
    try {
        FSysParams = std::make_unique<rtl::TStringList>();
        FPageEndControls.clear();
        FSavedColors = std::make_unique<rtl::TStringList>();
        FDateHandlers.clear();
        FButtonHandlers.clear();
        FF2Window = FValidator = FCounter = Variant();
        FSysOptionCount = 1;
        FMsgCodes.clear();
        FMsgText.clear();
        if (edPrintDate) edPrintDate->SetText("");
        FRunParams = Variant::Null();
        FNamedValues = true;
        FAutoRun = false;

        // Entries are read by position: 0 user, 1 company, 2 database, 3 parent window handle, 4
        // host object. Each missing entry falls back to empty or 0.
        const int high = HighBound(Params);
        FParentWnd = high >= 3 ? uintptr_t(Params[3].AsInt64()) : 0;
        // With four or fewer entries, code E;000038 is shown and the close is posted. The close
        // only arrives through the message loop, so the identity, the services and the name check
        // below still run.
        if (high > 3) {
            FHostObject = Params[4];
        } else {
            ShowCodeMessage("E;000038");
            PostClose();
        }
        Hide();
        FUserID = high >= 0 ? ole::VarToStr(Params[0]) : std::string();
        FCompanyID = high >= 1 ? ole::VarToStr(Params[1]) : std::string();
        FCompanyDB = high >= 2 ? ole::VarToStr(Params[2]) : std::string();
        // Once the identity is taken the form never initialises again, even with no company.
        FInitialised = true;

        // Must come before the name check, because InitProgramInfo inside it is what sets
        // FProgramID from the module file.
        ConnectServices();

        const std::string name = Name();
        // Letters 4 to 6 of the form's name must match the first three of the program id. For
        // example, "frmWODB57" gives "WOD", which matches program "WODB57". A name shorter than
        // six gives "", which matches only an empty program id.
        const std::string own = name.size() >= 6 ? rtl::UpperCase(name.substr(3, 3)) : "";
        const std::string prog = rtl::UpperCase(FProgramID.substr(0, 3));
        if (own != prog) {
            ShowCodeMessage("E;000036");
            PostClose();
            // A mismatch still returns true, since the identity has been taken; only a failed
            // connection returns false.
            return true;
        }

        // The main connection is dropped and made again through the object broker. It counts only
        // if it reaches a server with a non-empty name and ConnectAppServer also succeeds.
        MainMidas->SetConnected(false);
        bool ok = ConnectMainMidas(MainMidas, ObjBroker);
        if (ok) {
            ServerConnected(MainMidas);
            ok = !MainMidas->ServerName().empty() && ConnectAppServer();
        }
        if (!ok) {
            ShowCodeMessage("E;000006");
            PostClose();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // An exception here includes a work center that cannot answer VersionType in
        // ConnectServices; its text is kept and the call fails.
        AddErrorText(e.what());
        return false;
    }
}

void TfrmBaseGene::PostClose() {
    // Posted rather than sent, so the form closes after the current handler has returned.
    vcl::PostMessage(Handle(), vcl::WM_CLOSE);
}

void TfrmBaseGene::ConnectServices() {
    SaveColors(this);
    CreateServiceObjects();
    // The work center must answer its version: without it the form cannot go on.
    FVersionType = FWorkCenter.Get("VersionType").AsInteger();
    // A work center that cannot give a product id is treated as product 3.
    try {
        FProductID = FWorkCenter.Get("ProductID").AsInteger();
    } catch (const std::exception&) {
        FProductID = 3;
    }
    InitProgramInfo();
    CreateLookupService();
}

void TfrmBaseGene::InitProgramInfo() {
    SetDateFields("edPrintDate");
    FProgramKind = "R";
    FEnvCount = 9;
    // The module is named program id + one letter ("WODB57C"); a stand-alone program carries one
    // letter more.
    std::string base = win::ExtractFileName(FModuleFile);
    const std::string ext = win::ExtractFileExt(base);
    // The extension is a suffix of the file name, so cutting its length leaves the bare name.
    base.resize(base.size() - ext.size());
    // One trailing letter is dropped for a library and two for a stand-alone program, but at least
    // six letters are kept when the name has them. "WODB57C.Dll" gives "WODB57"; "AB.Dll" gives
    // "A", raised back to "AB" by the six-letter floor.
    size_t keep = base.size() >= (IsLibraryModule() ? 1u : 2u)
                      ? base.size() - (IsLibraryModule() ? 1u : 2u)
                      : 0u;
    if (keep < 6) keep = std::min<size_t>(6, base.size());
    SetProgramID(base.substr(0, keep));
    FServiceFlags = 0;
    SetOptionCount(0);
}

void TfrmBaseGene::SetProgramID(const std::string& ID) {
    FProgramID = rtl::UpperCase(ID);
    // For program "WODB57", the server class becomes "WODB57S.Class1"; FillEnvironment sends it in
    // slot 8.
    FServerClass = FProgramID + "S.Class1";
    try {
        Variant row;
        if (QueryTable("ADMMB", "01", false, row, ole::VarArrayOf({Variant(FProgramID)}))) {
            // The validator answers the program's row; a list of rows gives its first.
            if (ole::VarIsArray(row) && HighBound(row) >= 0 && ole::VarIsArray(row[0]))
                row = Variant(row[0]);
            // Entry 0 of the row is the program's name and entry 4 its log flag, on only for "Y".
            // A row of eight or more entries supplies entry 7 as the name instead under UI code
            // page 437.
            FProgramName = ole::VarToStr(row[0]);
            FWantLog = ole::VarToStr(row[4]) == "Y";
            if (HighBound(row) >= 7 && UICodePage() == "437") FProgramName = ole::VarToStr(row[7]);
        }
    } catch (const std::exception&) {
        // If the query throws, the id stands in as the name. If the query only answers false, the
        // name stays as it was, which is empty after FormCreate.
        FProgramName = FProgramID;
        FWantLog = false;
    }
    FTitle = FProgramName;
}

void TfrmBaseGene::SetOptionCount(int N) {
    // FOptionCount is compared before it is overwritten. From InitProgramInfo, with
    // FSysOptionCount 1 and FOptionCount 0, a call with 0 gives 1. Once FOptionCount exceeds
    // FSysOptionCount, N is taken as it is, without the system option added.
    FOptionCount = FSysOptionCount < FOptionCount ? N : N + FSysOptionCount;
}

// ---- showing and closing ----------------------------------------------------------------------

void TfrmBaseGene::FormShow(rtl::TObject* Sender) {
    TKTForm::FormShow(Sender);
    if (FProductID == 5) {
        std::string pub;
        GetLangText("TfrmBaseGene", "sPublicVer", pub, false, "-普及版");
        // The caption is the title, then for product 5 a language-table suffix, then the company
        // name in brackets.
        SetCaption(FTitle + pub + "[" + FCompanyName + "]");
    } else {
        SetCaption(FTitle + "[" + FCompanyName + "]");
    }
    // Each show starts on the first page, with focus on that page's first enabled control by tab
    // order.
    if (pgOption && pgOption->PageCount() > 0) {
        pgOption->SetActivePageIndex(0);
        FocusFirstOfPage();
    }
    ConvertFormTexts();
    RefreshSchemeList();
}

void TfrmBaseGene::SetCaptionTitle(const std::string& Title) {
    FTitle = Title;
    // Only the stand-alone program gets the language-table note added to its title; the plug-in
    // keeps the title as given.
    if (!IsLibraryModule()) {
        std::string exe;
        GetLangText("TfrmBaseGene", "sExeVer", exe, false, "[您现在运行的是Exe版本!]");
        FTitle += exe;
    }
    SetCaption(FTitle + "[" + FCompanyName + "]");
}

void TfrmBaseGene::FormClose(rtl::TObject*, vcl::TCloseAction& Action) {
    // caFree makes the form free itself once closed, so no caller may keep using it after Close.
    Action = vcl::TCloseAction::caFree;
}

void TfrmBaseGene::btnCancelClick(rtl::TObject*) {
    // A modal form is not closed from here.
    if (!Modal()) Close();
}

void TfrmBaseGene::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TKTForm::SetBounds(ALeft, ATop, AWidth, AHeight);
    RepaintParent();
}

void TfrmBaseGene::RepaintParent() {
    // A handle of 0 means there is no host window, and a handle that is not a VCL control is left
    // alone.
    if (!FParentWnd) return;
    if (vcl::TWinControl* parent = vcl::FindControl(FParentWnd)) parent->Invalidate();
}

// ---- keyboard ---------------------------------------------------------------------------------

void TfrmBaseGene::FormKeyDown(rtl::TObject*, uint16_t& Key, vcl::TShiftState Shift) {
    using S = vcl::TShiftStateItem;
    const bool ctrl = Shift.Contains(S::ssCtrl), alt = Shift.Contains(S::ssAlt),
               shift = Shift.Contains(S::ssShift);
    // Escape closes even with Shift held; only Ctrl or Alt stop it. Setting Key to 0 keeps the
    // handled key from reaching the focused control.
    if (Key == vcl::VK_ESCAPE && !ctrl && !alt) {
        Key = 0;
        Close();
    } else if (Key == VK_F1 && Shift.Empty()) {
        Key = 0;
        ShowHelp();
    } else if (Key == vcl::VK_F2 && Shift.Empty()) {
        Key = 0;
        F2KeyPressed(vcl::VK_F2, ActiveControl());
    } else if (Key == VK_V && ctrl && alt) {
        Key = 0;
        ShowModuleProperties();
    } else if (ctrl && !alt && (Key == vcl::VK_TAB || Key == VK_NEXT || Key == VK_PRIOR)) {
        // Ctrl+Tab and Ctrl+PgDn go forward; Ctrl+Shift+Tab and Ctrl+PgUp go back.
        const bool forward = Key == VK_NEXT || (Key == vcl::VK_TAB && !shift);
        Key = 0;
        SelectNextPage(forward);
    }
}

void TfrmBaseGene::FormKeyPress(rtl::TObject*, char32_t& Key) {
    if (Key != U'\r') return;
    // Only Enter is handled here. It is swallowed only when EnterKey acted on it, so a memo still
    // gets its new lines.
    if (EnterKey(ActiveControl())) Key = 0;
}

void TfrmBaseGene::SelectNextPage(bool Forward) {
    if (pgOption && pgOption->PageCount() > 0) pgOption->SelectNextPage(Forward, true);
}

bool TfrmBaseGene::IsPageEndControl(vcl::TControl* Control) const {
    if (!Control) return false;
    auto listed = [this](const vcl::TControl* c) {
        return std::find(FPageEndControls.begin(), FPageEndControls.end(), c) !=
               FPageEndControls.end();
    };
    if (listed(Control)) return true;
    vcl::TComponent* owner = Control->Owner();
    if (IsA(owner, TSelectPanel::StaticClassInfo())) {
        auto* panel = static_cast<TSelectPanel*>(owner);
        // In a selection panel, only the final range edit or the list can end a page, and only
        // when the panel itself is in FPageEndControls; its other children never end one.
        if (Control == panel->edFinal || Control == panel->ListBox) return listed(panel);
        return false;
    }
    // For a radio button, the nearest TKtRadioGroup above it decides, by being listed itself.
    for (vcl::TControl* p = Control->Parent(); p; p = p->Parent())
        if (IsA(p, TKtRadioGroup::StaticClassInfo()) &&
            IsA(Control, vcl::TRadioButton::StaticClassInfo()))
            return listed(p);
    return false;
}

bool TfrmBaseGene::EnterKey(vcl::TWinControl* Control) {
    if (!Control) return false;
    // With no page control, every page counts as the last, so Enter at a page end does nothing but
    // is still swallowed.
    const bool lastPage = !pgOption || pgOption->ActivePageIndex() >= pgOption->PageCount() - 1;
    // A draw grid walks its cells: the next column, else the first column of the next row
    // (a row more when this is the last).
    if (IsA(Control, vcl::TDrawGrid::StaticClassInfo())) {
        auto* g = static_cast<vcl::TDrawGrid*>(Control);
        // With ColCount 4 and Col 3, the cell is the last of its row. Enter then goes to the first
        // non-fixed column of the next row; on the last row a row is appended first.
        if (g->Col() < g->ColCount() - 1) {
            g->SetCol(g->Col() + 1);
        } else {
            if (g->Row() >= g->RowCount() - 1) g->SetRowCount(g->RowCount() + 1);
            g->SetRow(g->Row() + 1);
            g->SetCol(g->FixedCols());
        }
        return true;
    }
    const bool memo = IsA(Control, vcl::TCustomMemo::StaticClassInfo());
    // CaretPos.Y counts from 0, so a memo keeps Enter for its own new lines until the caret stands
    // on its third line or below.
    const bool pastSecondLine = memo && static_cast<vcl::TCustomMemo*>(Control)->CaretPos().Y >= 2;
    if (!IsPageEndControl(Control)) {
        if (memo && !pastSecondLine) return false;
        SelectNext(Control, true, true);
        return true;
    }
    if (memo) {
        if (!pastSecondLine) return false;
        // A memo ending a page moves to the next page only from its third line on, and never past
        // the last page.
        if (!lastPage) SelectNextPage(true);
        return true;
    }
    if (IsA(Control, vcl::TCustomGrid::StaticClassInfo())) {
        SelectNext(Control, true, true);
        return true;
    }
    // Any other page-end control turns the page. On the last page Enter is swallowed and the focus
    // stays put.
    if (!lastPage) SelectNextPage(true);
    return true;
}

void TfrmBaseGene::F2KeyPressed(uint16_t, vcl::TWinControl* Control) {
    if (!Control) return;
    // The control is focused first, so a lookup sent by message also lands on the control that
    // asked.
    if (Control->CanFocus()) Control->SetFocus();
    if (Control == edPrintDate) {
        std::string picked;
        // The picked text replaces the edit's text, starting from what the edit held.
        PickDate(edPrintDate->Text(), picked);
        edPrintDate->SetText(picked);
    }
}

void TfrmBaseGene::ShowModuleProperties() {
    // The properties of the module file: where it is, its version and size.
    std::string text = FModuleFile;
    if (win::FileExists(FModuleFile)) {
        const std::string version = win::GetFileVersion(FModuleFile);
        // The version is added on a new line only when the file exists and has a version resource.
        if (!version.empty()) text += "\r" + version;
    }
    MessageDialog(text, vcl::TMsgDlgType::mtInformation, {vcl::TMsgDlgBtn::mbOK});
}

// ---- pages ------------------------------------------------------------------------------------

void TfrmBaseGene::pgOptionChanging(rtl::TObject*, bool& AllowChange) {
    // The flag stays set only while the active control's OnExit runs, and is cleared again even
    // when that handler throws.
    FPageChanging = true;
    try {
        if (vcl::TWinControl* active = ActiveControl()) RunExitOf(active, "OnExit");
    } catch (...) {
        FPageChanging = false;
        throw;
    }
    FPageChanging = false;
    // A check that failed during that exit handler keeps the current page.
    AllowChange = !FCheckFailed;
}

void TfrmBaseGene::pgOptionChange(rtl::TObject*) {
    FocusFirstOfPage();
}

void TfrmBaseGene::FocusFirstOfPage() {
    vcl::TTabSheet* page = pgOption ? pgOption->ActivePage() : nullptr;
    if (!page) return;
    // Tab orders 0, 1, 2, ... until one that no control on the page has.
    for (int order = 0;; ++order) {
        // Tab orders are walked from 0 upward, among the page's direct children only. A disabled
        // control is passed over. The first order that no child has ends the search without
        // focusing anything.
        bool seen = false;
        for (int i = 0; i < page->ControlCount(); ++i) {
            vcl::TControl* c = page->Controls(i);
            if (!IsA(c, vcl::TWinControl::StaticClassInfo())) continue;
            auto* w = static_cast<vcl::TWinControl*>(c);
            if (w->TabOrder() != order) continue;
            seen = true;
            if (!w->Enabled()) continue;
            if (IsA(w, TSelectPanel::StaticClassInfo())) {
                auto* p = static_cast<TSelectPanel*>(w);
                vcl::TWinControl* inner =
                    PanelInRange(p) ? static_cast<vcl::TWinControl*>(p->edBegin) : p->ListBox;
                if (inner && inner->CanFocus()) inner->SetFocus();
            } else if (w->CanFocus()) {
                w->SetFocus();
            }
            return;
        }
        if (!seen) return;
    }
}

void TfrmBaseGene::tsOption2Show(rtl::TObject*) {
    // The system page is laid out once, on its first showing.
    if (!FSysPageReady) SetupSystemPage();
}

void TfrmBaseGene::SetupSystemPage() {
    if (tsOption2 && tsOption2->Parent()) {
        tsOption2->Font()->Assign(tsOption2->Parent()->Font());
        tsOption2->Font()->SetSize(9);
    }
    // The form is grown to at least 315 by 110, so that the date row placed below fits.
    if (Width() < 315) SetWidth(315);
    if (Height() < 110) SetHeight(110);
    if (lblToday) {
        lblToday->SetAutoSize(true);
        lblToday->SetLeft(8);
        lblToday->SetTop(12);
    }
    if (edPrintDate) {
        edPrintDate->SetLeft(60);
        edPrintDate->SetTop(8);
        edPrintDate->SetWidth(85);
    }
    if (btnPrintDate) btnPrintDate->AlignToControl();
    FSysPageReady = true;
}

// ---- the scheme list's views ------------------------------------------------------------------

void TfrmBaseGene::SetViewStyle(int Index) {
    static const vcl::TViewStyle styles[] = {vcl::TViewStyle::vsIcon, vcl::TViewStyle::vsSmallIcon,
                                             vcl::TViewStyle::vsList, vcl::TViewStyle::vsReport};
    vcl::TMenuItem* items[] = {N7, N8, N9, N10};
    // Indexes 0 to 3 stand for icon, small icon, list and report. Any other index changes nothing.
    // Exactly one of the menu items N7 to N10 stays checked.
    if (Index < 0 || Index > 3) return;
    if (lstCondition) lstCondition->SetViewStyle(styles[Index]);
    for (int i = 0; i < 4; ++i)
        if (items[i]) items[i]->SetChecked(i == Index);
}

void TfrmBaseGene::N7Click(rtl::TObject*) {
    SetViewStyle(0);
}
void TfrmBaseGene::N8Click(rtl::TObject*) {
    SetViewStyle(1);
}
void TfrmBaseGene::N9Click(rtl::TObject*) {
    SetViewStyle(2);
}
void TfrmBaseGene::N10Click(rtl::TObject*) {
    SetViewStyle(3);
}
void TfrmBaseGene::ViewIconExecute(rtl::TObject* Sender) {
    N7Click(Sender);
}
void TfrmBaseGene::ViewSmallIconExecute(rtl::TObject* Sender) {
    N8Click(Sender);
}
void TfrmBaseGene::ViewListExecute(rtl::TObject* Sender) {
    N9Click(Sender);
}
void TfrmBaseGene::ViewReportExecute(rtl::TObject* Sender) {
    N10Click(Sender);
}

void TfrmBaseGene::ToolButton1Click(rtl::TObject* Sender) {
    static const char* names[] = {"ViewIcon", "ViewSmallIcon", "ViewList", "ViewReport"};
    // The tag cycles 0, 1, 2, 3, 0, so the first click shows small icons.
    ToolButton1->SetTag((ToolButton1->Tag() + 1) % 4);
    // Invoked by name, so that a descendant's published handler of the same name answers.
    const std::string method = std::string(names[ToolButton1->Tag()]) + "Execute";
    // If no method of that name is published, the click does nothing.
    if (const rtl::TMethodEntry* m = ClassInfo()->FindMethod(method))
        rtl::TNotifyEvent(rtl::TMethod{m->Code, this}).operator()(Sender);
}

void TfrmBaseGene::lstConditionDblClick(rtl::TObject*) {
    // Opening a scheme belongs to the scheme panel's operations.
}

// ---- condition data ---------------------------------------------------------------------------

bool TfrmBaseGene::CheckFilled(const Variant& Array, int Count, const char* TextName,
                               const char* Default) {
    auto report = [&](const char* id, int third) {
        std::string label;
        GetLangText("TfrmBaseGene", TextName, label, true, Default);
        ShowMessageByCode("W", id, {}, 2, {Variant(label), Variant(Count), Variant(third)});
        return false;
    };
    const int high = HighBound(Array);
    // Arrays here are built from 1 to Count, so the high bound must equal Count. On a mismatch,
    // code 000002 gets the label, the expected count and the actual high bound.
    if (high != Count) return report("000002", high);
    for (int i = ole::VarArrayLowBound(Array, 1); i <= high; ++i)
        if (IsBlankValue(Array[i])) return report("000003", i);
    return true;
}

bool TfrmBaseGene::BuildConditionData() {
    // Nothing is built without environment slots, or without options unless the run is automatic.
    if (!(FEnvCount > 0 && (FOptionCount > 0 || FAutoRun))) {
        ShowMessageByCode("I", "000003", {}, 0, {Variant("")});
        return false;
    }
    Variant env = ole::VarArrayCreate({1, FEnvCount});
    Variant texts = ole::VarArrayCreate({1, FOptionCount});
    Variant values = ole::VarArrayCreate({1, FOptionCount});
    for (int i = 1; i <= FEnvCount; ++i)
        env[i] = Variant::Null();
    for (int i = 1; i <= FOptionCount; ++i)
        texts[i] = values[i] = Variant::Null();

    // The framework's own entry goes into slot Base + FSysOptionCount, which is FOptionCount, the
    // last slot. With one option and one system option, Base is 0 and the date takes slot 1.
    const int base = FOptionCount - FSysOptionCount;
    if (!FillOptionTexts(texts, base)) return false;
    if (!CheckFilled(texts, FOptionCount, "sOption", "选择条件文字")) return false;
    if (!FillOptionValues(values, base)) return false;
    if (!CheckFilled(values, FOptionCount, "sOptionInf", "选择条件信息")) return false;
    if (!FillEnvironment(env)) return false;
    if (!CheckFilled(env, FEnvCount, "sEnvSetting", "环境设置")) return false;

    Variant data = ole::VarArrayCreate({0, 2});
    data[0] = env;
    // The result is a 0..2 array: environment, then texts, then values. Texts and values pass
    // through KtConverter's ToDBText when a converter exists.
    data[1] = KtConverter ? KtConverter->ToDBText(texts) : texts;
    data[2] = KtConverter ? KtConverter->ToDBText(values) : values;
    FConditionData = data;
    return true;
}

bool TfrmBaseGene::FillEnvironment(Variant& Env) {
    try {
        // Nine slots, matching the FEnvCount of 9 set in InitProgramInfo: program id, both counts,
        // company, user, database, the present time, the server class and the program kind.
        Env[1] = rtl::UpperCase(FProgramID);
        Env[2] = FEnvCount;
        Env[3] = FOptionCount;
        Env[4] = FCompanyID;
        Env[5] = FUserID;
        Env[6] = FCompanyDB;
        Env[7] = Variant::FromDate(rtl::Now());
        Env[8] = FServerClass;
        Env[9] = rtl::UpperCase(FProgramKind);
        return true;
    } catch (const std::exception& e) {
        AddErrorText(e.what());
        return false;
    }
}

bool TfrmBaseGene::FillOptionTexts(Variant& Texts, int Base) {
    try {
        FOptionTextsDone = true;
        // The entry is a pair: the date label's caption, or the fixed default text when there is
        // no label, and the name of the date edit.
        Texts[Base + FSysOptionCount] =
            ole::VarArrayOf({Variant(lblToday ? lblToday->Caption() : std::string("制表日期")),
                             Variant("edPrintDate")});
        return true;
    } catch (const std::exception&) {
        std::string extra;
        GetMessageText("I", "000011", extra);
        ShowCodeMessage("E;000030;" + extra);
        return false;
    }
}

bool TfrmBaseGene::FillOptionValues(Variant& Values, int Base) {
    try {
        const std::string text = rtl::Trim(edPrintDate ? edPrintDate->Text() : std::string());
        const std::string sep = DateSeparator();
        std::string date;
        // An unfilled mask shows its separators at either end.
        const bool unfilled =
            text.empty() || (!sep.empty() && (text.starts_with(sep) || text.ends_with(sep)));
        // An unfilled mask starts or ends with the separator. With "/", the text "/  /" is left as
        // an empty date, and any other text is converted to database form.
        if (!unfilled) DisplayToDbDate(text, date);
        Values[Base + FSysOptionCount] = date;
        return true;
    } catch (const std::exception&) {
        ShowCodeMessage("E;000030");
        return false;
    }
}

// ---- run parameters ---------------------------------------------------------------------------

void TfrmBaseGene::ApplyRunParams(const Variant& P) {
    // Anything but an array with a run block at 1 is no run block at all.
    Variant R;
    // P must be a one-dimensional array whose bounds take in index 1; anything else leaves R
    // unassigned.
    if (ole::VarIsArray(P) && ole::VarArrayDimCount(P) == 1 && ole::VarArrayLowBound(P, 1) <= 1 &&
        HighBound(P) >= 1)
        R = P[1];
    // FRunParams keeps whatever R is, even when it is not a usable array.
    FRunParams = R;
    if (!ole::VarIsArray(R) || ole::VarArrayDimCount(R) != 1 || ole::VarArrayLength(R) < 1) return;

    const int low = ole::VarArrayLowBound(R, 1);
    int mode = 0;
    try {
        // Mode is the first entry of the run block: 0 or 1 stays interactive, and any non-zero
        // mode may run automatically.
        mode = R[low].AsInteger();
    } catch (const std::exception&) {
        mode = 0; // a mode that is no number runs nothing by itself
    }
    FInteractive = mode == 0 || mode == 1;
    FAutoRun = false;
    bool valid = false;
    if (HighBound(R) >= low + 1) {
        const Variant& block = R[low + 1];
        if (ole::VarIsArray(block) && ole::VarArrayDimCount(block) == 1 &&
            ole::VarArrayLength(block) > 0) {
            const int b = ole::VarArrayLowBound(block, 1);
            try {
                // The block's first entry says whether values come by name; if it cannot be read
                // as a flag, by name is assumed.
                FNamedValues = block[b].AsBoolean();
            } catch (const std::exception&) {
                FNamedValues = true;
            }
            const Variant values = HighBound(block) >= b + 1 ? Variant(block[b + 1]) : Variant();
            // Values by name go to CheckNamedValues, even when they are not an array, where they
            // simply fail. Values not by name must be an array for ApplyHostValues, or count as
            // invalid without a message.
            if (ole::VarIsArray(values))
                valid = FNamedValues ? CheckNamedValues(values) : ApplyHostValues(values);
            else if (FNamedValues)
                valid = CheckNamedValues(values);
            // Mode 0 never auto-runs. Modes 1 and 2 click OK when the values are valid; from mode
            // 3 on, valid values go to HostRun instead.
            FAutoRun = valid && mode != 0;
        }
    }
    // Texts are converted once. Under code page 950 the title is also converted with GbToBig5
    // before being shown.
    if (!Converted()) {
        ConvertFormTexts();
        if (SystemCodePage() == "950" && KtConverter)
            SetCaptionTitle(KtConverter->GbToBig5(FTitle));
    }
    if (mode > 2 && valid)
        HostRun(mode);
    else if (FAutoRun && btnOk)
        btnOk->Click();
}

bool TfrmBaseGene::CheckNamedValues(const Variant& Values) {
    bool ok = false;
    try {
        // The first element holds the entry list. Each entry needs at least two items, and item 1
        // names a component of this form.
        if (ole::VarIsArray(Values) && ole::VarArrayLength(Values) > 0) {
            const Variant& entries = Values[ole::VarArrayLowBound(Values, 1)];
            if (ole::VarIsArray(entries) && ole::VarArrayLength(entries) > 0) {
                ok = true;
                for (int i = ole::VarArrayLowBound(entries, 1); ok && i <= HighBound(entries);
                     ++i) {
                    const Variant& entry = entries[i];
                    if (!ole::VarIsArray(entry) || HighBound(entry) < 1) {
                        ok = false;
                        break;
                    }
                    vcl::TComponent* c = FindComponent(ole::VarToStr(entry[1]));
                    // The named component must be a selection panel or a combo box, or have one of
                    // the properties ItemIndex, Checked, Text or Lines. One failing entry fails
                    // the whole list, and an empty list fails too.
                    ok = c && (IsA(c, TSelectPanel::StaticClassInfo()) ||
                               IsA(c, vcl::TCustomComboBox::StaticClassInfo()) ||
                               HasProperty(c, "ItemIndex") || HasProperty(c, "Checked") ||
                               HasProperty(c, "Text") || HasProperty(c, "Lines"));
                }
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }
    // The code is W;000014 on failure and empty on success.
    ShowCodeMessage(ok ? "" : "W;000014");
    return ok;
}

bool TfrmBaseGene::ApplyHostValues(const Variant&) {
    // Answers false here, so values not given by name do not validate.
    return false;
}

bool TfrmBaseGene::HostRun(int) {
    return true;
}

// ---- rights -----------------------------------------------------------------------------------

void TfrmBaseGene::ReadUserPower(const Variant& Power) {
    // Power[1] is split at every comma, keeping empty pieces. "ABC,Y,N,YYYYYYN" gives text "ABC",
    // flag 1 on, flag 2 off, and part 4 "YYYYYYN". Pieces past the end read as empty.
    const std::string text = ole::VarToStr(Power[1]);
    std::vector<std::string> tokens;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(',', from);
        tokens.push_back(
            text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    auto token = [&](size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
    FPowerText = token(0);
    FPowerFlag1 = token(1) == "Y";
    FPowerFlag2 = token(2) == "Y";
    FPowerPart4 = token(3);
    FPowerPart5 = token(4);
    FPowerPart6 = token(5);
    FPowerInfo2 = ole::VarToStr(Power[2]);
    FPowerInfo3 = ole::VarToStr(Power[3]);
    // With part 4 "YYYYYYN", character 7 is 'N', so FPowerChar7 is off. FPowerChar8 is off because
    // the text is too short.
    FPowerChar7 = FPowerPart4.size() >= 7 && FPowerPart4[6] != 'N';
    FPowerChar8 = FPowerPart4.size() >= 8 && FPowerPart4[7] != 'N';
    const Variant& parts = Power[5];
    // Power[5] holds a count in its first element, followed by that many entries.
    const int n = ole::VarIsArray(parts) ? parts[ole::VarArrayLowBound(parts, 1)].AsInteger() : 0;
    // Each piece ends in '\x03': Power[4], then the count itself, then up to n entries, stopping
    // at the array's end. Power[4] "L" with parts [2,"a","b"] gives "L\x03" + "2\x03" + "a\x03" +
    // "b\x03".
    std::string limited = ole::VarToStr(Power[4]) + '\x03';
    if (ole::VarIsArray(parts)) {
        const int low = ole::VarArrayLowBound(parts, 1);
        limited += ole::VarToStr(parts[low]) + '\x03';
        for (int i = 1; i <= n && low + i <= HighBound(parts); ++i)
            limited += ole::VarToStr(parts[low + i]) + '\x03';
    }
    FBaseLimited = limited;
    UserPowerRead();
}

void TfrmBaseGene::UserPowerRead() {}
void TfrmBaseGene::SpareHook1() {}
void TfrmBaseGene::SpareHook2() {}

// ---- schemes (the scheme panel's operations fill these in) ------------------------------------

bool TfrmBaseGene::SaveScheme(const std::string&, const std::string&, bool) {
    return false;
}

bool TfrmBaseGene::LoadScheme(const std::string&, const std::string&) {
    return false;
}

bool TfrmBaseGene::RefreshSchemeList() {
    return true;
}

bool TfrmBaseGene::SchemeOpened() {
    return true;
}

void TfrmBaseGene::BeforeLoadValue(vcl::TComponent*, std::string&) {}
void TfrmBaseGene::AfterLoadValue(vcl::TComponent*, const std::string&) {}
void TfrmBaseGene::ServerConnected(midas::TSocketConnection*) {}

// ---- data sets --------------------------------------------------------------------------------

void TfrmBaseGene::LocalizeDataSets() {
    for (int i = 0; i < ComponentCount(); ++i) {
        vcl::TComponent* c = Components(i);
        if (!IsA(c, db::TwwClientDataSet::StaticClassInfo())) continue;
        auto* ds = static_cast<db::TwwClientDataSet*>(c);
        // Bound controls are held off while the labels and handlers change, and released after
        // each data set.
        ds->DisableControls();
        for (int f = 0; f < ds->FieldCount(); ++f) {
            db::TField* field = ds->Fields(f);
            if (KtConverter)
                field->SetDisplayLabel(ole::VarToStr(KtConverter->ToUIText(field->DisplayLabel())));
            const bool text = field->DataType() == db::TFieldType::ftString ||
                              field->DataType() == db::TFieldType::ftMemo;
            if (!text) continue;
            // Handlers set at design time are kept; only string and memo fields without one get
            // the converting handlers.
            if (!field->OnGetText().Assigned())
                field->SetOnGetText(rtl::MethodOf<&TfrmBaseGene::FieldGetText>(this));
            if (!field->OnSetText().Assigned())
                field->SetOnSetText(rtl::MethodOf<&TfrmBaseGene::FieldSetText>(this));
        }
        ds->EnableControls();
    }
}

// Shown text is converted to the UI's form on the way out; FieldSetText converts back before
// storing.
void TfrmBaseGene::FieldGetText(db::TField* Sender, std::string& Text, bool) {
    Text = Sender->AsString();
    if (KtConverter) Text = ole::VarToStr(KtConverter->ToUIText(Text));
}

void TfrmBaseGene::FieldSetText(db::TField* Sender, const std::string& Text) {
    Sender->SetAsString(KtConverter ? ole::VarToStr(KtConverter->FromUIText(Text)) : Text);
}

// ---- window messages --------------------------------------------------------------------------

void TfrmBaseGene::WndProc(vcl::TMessage& Message) {
    // The lookup request of the selection panels is taken here, before the base window procedure.
    if (Message.Msg == components::WM_KTLOOKUP) {
        WMF2Request(Message);
        return;
    }
    TKTForm::WndProc(Message);
}

void TfrmBaseGene::WMF2Request(vcl::TMessage& Message) {
    // LParam carries the requesting control, which then gets the same handling as F2 pressed on
    // it.
    auto* control = reinterpret_cast<vcl::TWinControl*>(Message.LParam);
    F2KeyPressed(vcl::VK_F2, control);
}

void TfrmBaseGene::ActiveControlChanged(rtl::TObject*) {
    FLastFocused = ActiveControl() ? ActiveControl() : this;
    // The focused control may belong to a panel rather than to the form.
    if (FLastFocused != this) FLastFocused->FreeNotification(this);
}

void TfrmBaseGene::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    TKTForm::Notification(component, operation);
    if (operation != vcl::TOperation::opRemove) return;
    // FreeNotification from ActiveControlChanged makes this call reach the form even for controls
    // owned elsewhere, so FLastFocused falls back to the form and is never left dangling.
    if (component == FLastFocused) FLastFocused = this;
    // Every occurrence of the removed component leaves the page-end list, so IsPageEndControl
    // never compares with a freed control.
    FPageEndControls.erase(std::remove(FPageEndControls.begin(), FPageEndControls.end(), component),
                           FPageEndControls.end());
}
