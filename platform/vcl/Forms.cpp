/*
 * Implements forms, the screen, the application object and its message queue. The form's
 * properties and events are published to runtime type info so form resources can set them.
 * Constructing a form registers it with the screen, and AfterConstruction then applies the class
 * chain's resources and raises OnCreate. Focus moves through SetFocusedControl, which exits
 * controls up the parent chain and enters down it. Closing runs OnCloseQuery and OnClose. Release
 * posts CM_RELEASE to the application's queue, and ProcessMessages delivers it to WndProc, which
 * frees the form.
 */
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

#include "platform/vcl/FormReader.h"
#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/ClassBuilder.h"

#include <algorithm>

namespace vcl {

namespace {
// These supply the identifier names a form resource may use for the enumerated and set properties
// published below.
const rtl::TTypeInfo* WindowStateType() {
    return rtl::EnumTypeInfo("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
}
const rtl::TTypeInfo* PositionType() {
    return rtl::EnumTypeInfo("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly",
                                           "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
                                           "poMainFormCenter", "poOwnerFormCenter"});
}
const rtl::TTypeInfo* BorderStyleType() {
    return rtl::EnumTypeInfo("TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog",
                                                  "bsToolWindow", "bsSizeToolWin"});
}
const rtl::TTypeInfo* BorderIconsType() {
    return rtl::SetTypeInfo(
        "TBorderIcons",
        rtl::EnumTypeInfo("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}));
}
const rtl::TTypeInfo* FormStyleType() {
    return rtl::EnumTypeInfo("TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
}
} // namespace

// Each entry gives the name used in resources with its getter and setter. ActiveControl and Menu
// are object properties, so the reader sets them as references once the resource is read.
RTL_BEGIN_CLASS(TCustomForm, TWinControl)
c.Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview);
c.Enum("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, WindowStateType());
c.Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition, PositionType());
c.Enum("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, BorderStyleType());
c.Set("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons, BorderIconsType());
c.Enum("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, FormStyleType());
c.Bool("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled);
c.Int("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
c.Int("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
c.Bool("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder);
c.Obj("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
c.Obj("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
c.Event("OnCreate", &TCustomForm::FOnCreate);
c.Event("OnShow", &TCustomForm::FOnShow);
c.Event("OnHide", &TCustomForm::FOnHide);
c.Event("OnDestroy", &TCustomForm::FOnDestroy);
c.Event("OnClose", &TCustomForm::FOnClose, "TCloseEvent");
c.Event("OnCloseQuery", &TCustomForm::FOnCloseQuery, "TCloseQueryEvent");
RTL_END_CLASS

RTL_BEGIN_CLASS(TForm, TCustomForm)
RTL_END_CLASS

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // A form starts hidden; Show or ShowModal makes it visible.
    TControl::SetVisible(false);
    SetParentColor(false);
    // The destructor removes the form from this list again.
    Screen().FForms.push_back(this);
}

TCustomForm::~TCustomForm() {
    auto& forms = Screen().FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    // If the freed form was active, the most recently registered remaining form becomes active, or
    // none.
    if (Screen().FActiveForm == this) Screen().FActiveForm = forms.empty() ? nullptr : forms.back();
}

// Resources are read only after all constructors have run. FCreated is set only if reading
// succeeds, so a form whose resource failed never raises OnDestroy.
void TCustomForm::AfterConstruction() {
    TWinControl::AfterConstruction();
    InitInheritedComponent(this);
    FCreated = true;
    FOnCreate(this);
}

void TCustomForm::BeforeDestruction() {
    // Taken before the base class's BeforeDestruction runs, so it reflects whether destruction had
    // already started.
    bool first = !IsDestroying();
    // A form freed while shown is hidden first (OnHide before OnDestroy), as the VCL does: a
    // host that follows the form's show and hide learns that its window went away.
    if (first && FFormStyle != TFormStyle::fsMDIChild && Visible()) Hide();
    TWinControl::BeforeDestruction();
    if (first && FCreated) FOnDestroy(this);
}

// Clears references to components being removed. The menu goes through SetMenu so its free
// notification is dropped and the client size is kept.
void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove) {
        if (component == FActiveControl) FActiveControl = nullptr;
        if (component == FMenu) SetMenu(nullptr);
        if (component == FFocusedControl) FFocusedControl = nullptr;
    }
}

// While loading or hidden, the control is only stored and Show focuses it later. On a visible form
// it must be focusable now, or the call throws.
void TCustomForm::SetActiveControl(TWinControl* control) {
    if (control == FActiveControl) return;
    if (control && !IsLoading() && Visible()) {
        if (!control->CanFocus())
            throw EInvalidOperation("Cannot focus a disabled or invisible window");
        SetFocusedControl(control);
        return;
    }
    FActiveControl = control;
}

// Each call bumps FFocusCount. If an OnExit or OnEnter handler moves focus again, the counts
// differ and this call stops early, reporting whether its own target still ended up active.
// Passing the form itself means no active control.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
    if (control == this) control = nullptr;
    const unsigned count = ++FFocusCount;
    FActiveControl = control;
    // With nothing focused yet, the walk starts from the form.
    if (!FFocusedControl) FFocusedControl = this;
    auto contains = [](TWinControl* outer, TWinControl* inner) {
        for (TControl* c = inner; c; c = c->Parent())
            if (c == outer) return true;
        return false;
    };
    TWinControl* target = control ? control : this;
    // Leave the old control and its parents until one holds the new control.
    while (FFocusedControl && !contains(FFocusedControl, target)) {
        TWinControl* leaving = FFocusedControl;
        FFocusedControl = leaving->Parent();
        leaving->DoExit();
        if (FFocusCount != count) return FActiveControl == control; // an OnExit moved it
    }
    // Enter from the common parent down to the new control.
    while (FFocusedControl && FFocusedControl != target) {
        TWinControl* step = target;
        // Climbs from the target to the child of the current focus that lies on its path, so
        // entering goes one level at a time: Panel2 first, then Edit2.
        while (step->Parent() && step->Parent() != FFocusedControl)
            step = step->Parent();
        FFocusedControl = step;
        step->DoEnter();
        if (FFocusCount != count) return FActiveControl == control;
    }
    FOnActiveControlChange(this);
    if (FActiveControl) FActiveControl->ViewChanged(TViewChange::vcFocus);
    return FActiveControl == control;
}

// OnShow and OnHide run only on a real change of visibility.
void TCustomForm::SetVisible(bool v) {
    if (v == Visible()) return;
    TWinControl::SetVisible(v);
    if (v)
        FOnShow(this);
    else
        FOnHide(this);
}

// Depth first: each windowed control's Resize runs before its children's. Non-windowed and dying
// controls are skipped.
void TCustomForm::ResizeOnFirstShow(TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (!c->InheritsFrom(TWinControl::StaticClassInfo()) || c->IsDestroying()) continue;
        c->Resize();
        ResizeOnFirstShow(*static_cast<TWinControl*>(c));
    }
}

// Centring happens only while the form is hidden. For example, a 1024×768 screen and a 400×300
// form give left 312 and top 234.
void TCustomForm::Show() {
    if (!Visible() &&
        (FPosition == TPosition::poScreenCenter || FPosition == TPosition::poDesktopCenter))
        SetBounds((Screen().Width - Width()) / 2, (Screen().Height - Height()) / 2, Width(),
                  Height());
    Realign(); // the layout holds from the first showing, with or without a window
    if (ViewsEnabled()) HandleNeeded(); // the window and its controls' widgets
    if (!FShown) {
        // The first showing sizes every window, as their creation does in the VCL: OnResize
        // of each windowed control (parents before children), then of the form.
        FShown = true;
        ResizeOnFirstShow(*this);
        Resize();
    }
    // The form is shown before focus is set, so SetActiveControl-style focusing happens on a
    // visible form.
    SetVisible(true);
    Screen().FActiveForm = this;
    // A stored control that cannot take focus is left alone; SelectFirst runs only when no control
    // is stored.
    if (FActiveControl && FActiveControl->CanFocus())
        SetFocusedControl(FActiveControl);
    else if (!FActiveControl)
        SelectFirst();
}

// For example, a sizeable frame of 8×27 turns into 0×0 with bsNone. The outer size shrinks by that
// much while the client stays the same. A form still 0×0 is not resized.
void TCustomForm::SetBorderStyle(TFormBorderStyle s) {
    if (s == FBorderStyle) return;
    // The client area keeps its size (a form file gives the style before the client size;
    // code that changes the style expects the contents to stay as they are).
    const int cw = ClientWidth(), ch = ClientHeight();
    FBorderStyle = s;
    if (Width() > 0 || Height() > 0) SetClientSize(cw, ch);
    ViewChanged(TViewChange::vcState);
}

// A menu changes the frame height through MenuBarHeight, so the client size is kept. Free
// notification lets Notification drop the menu when it is freed.
void TCustomForm::SetMenu(TMainMenu* menu) {
    if (menu == FMenu) return;
    const int cw = ClientWidth(), ch = ClientHeight();
    if (FMenu) FMenu->RemoveFreeNotification(this);
    FMenu = menu;
    if (FMenu) FMenu->FreeNotification(this);
    if (Width() > 0 || Height() > 0) SetClientSize(cw, ch);
    ViewChanged(TViewChange::vcState);
}

bool TCustomForm::IsShortCut(uint16_t key, TShiftState shift) {
    return FMenu && FMenu->IsShortCut(key, shift);
}

TPoint TCustomForm::FrameSize() const {
    const TPoint frame = WindowFrameSize();
    return {frame.X, frame.Y + (FMenu ? MenuBarHeight : 0)};
}

// With bsSizeable, for example, the frame is 8 wide and 27 tall.
TPoint TCustomForm::WindowFrameSize() const {
    // The classic Windows metrics: sizing frame 4, fixed frame 3, title bar 19 (tool window
    // 16), as the form files of this system were designed with.
    switch (FBorderStyle) {
    case TFormBorderStyle::bsNone:
        return {0, 0};
    case TFormBorderStyle::bsSizeable:
        return {2 * 4, 2 * 4 + 19};
    case TFormBorderStyle::bsSizeToolWin:
        return {2 * 4, 2 * 4 + 16};
    case TFormBorderStyle::bsToolWindow:
        return {2 * 3, 2 * 3 + 16};
    case TFormBorderStyle::bsSingle:
    case TFormBorderStyle::bsDialog:
        return {2 * 3, 2 * 3 + 19};
    }
    return {0, 0};
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
    if (icons == FBorderIcons) return;
    FBorderIcons = icons;
    ViewChanged(TViewChange::vcState);
}

void TCustomForm::SetFormStyle(TFormStyle s) {
    if (s == FFormStyle) return;
    FFormStyle = s;
    ViewChanged(TViewChange::vcState);
}

void TCustomForm::Hide() {
    SetVisible(false);
}

// Only a veto or caNone stops here. caFree releases the form, and the other actions are left to
// ShowModal, which hides the form anyway after this returns.
void TCustomForm::CloseModal() {
    bool canClose = true;
    FOnCloseQuery(this, canClose);
    if (!canClose) return;
    TCloseAction action = TCloseAction::caHide;
    FOnClose(this, action);
    if (action == TCloseAction::caNone) return;
    if (action == TCloseAction::caFree) Release();
}

// The driver runs the modal interaction. Posted messages are then delivered before the result is
// read.
int TCustomForm::ShowModal() {
    if (Visible() || FModal) throw EInvalidOperation("Cannot make a visible window modal");
    FModal = true;
    FModalResult = mrNone;
    Show();
    if (Application().ModalDriver)
        Application().ModalDriver(*this);
    else
        Interaction().DriveModal(*this);
    Application().ProcessMessages();
    if (FModalResult == mrNone) FModalResult = mrCancel; // nobody answered: the user's Escape
    CloseModal();
    int result = FModalResult;
    FModal = false;
    Hide();
    return result;
}

// On a modal form, Close only sets the result; the events run later in CloseModal. caMinimize
// changes only the stored window state.
void TCustomForm::Close() {
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    bool canClose = true;
    FOnCloseQuery(this, canClose);
    if (!canClose) return;
    TCloseAction action = TCloseAction::caHide;
    FOnClose(this, action);
    switch (action) {
    case TCloseAction::caNone:
        break;
    case TCloseAction::caHide:
        Hide();
        break;
    case TCloseAction::caMinimize:
        FWindowState = TWindowState::wsMinimized;
        break;
    case TCloseAction::caFree:
        Release();
        break;
    }
}

// Freeing is deferred through the queue, so a handler can release its own form without the form
// being freed while the handler is still running.
void TCustomForm::Release() {
    PostMessage(Handle(), CM_RELEASE);
}

void TCustomForm::WndProc(TMessage& message) {
    switch (message.Msg) {
    case CM_RELEASE:
        Free();
        return;
    case WM_CLOSE:
        Close();
        return;
    default:
        TWinControl::WndProc(message);
    }
}

// ---------------------------------------------------------------------------------------------

TScreen& Screen() {
    // Never deleted, like the application object below, so both stay reachable during shutdown.
    static TScreen* screen = new TScreen;
    return *screen;
}

TApplication& Application() {
    static TApplication* app = new TApplication;
    return *app;
}

void PostMessage(uintptr_t handle, uint32_t msg, intptr_t wparam, intptr_t lparam) {
    Application().PostMessage(handle, msg, wparam, lparam);
}

void TApplication::PostMessage(uintptr_t handle, uint32_t msg, intptr_t wparam, intptr_t lparam) {
    // WakeUp, when set, lets the host know a message is waiting.
    FQueue.push_back(Posted{handle, TMessage{msg, wparam, lparam, 0}});
    if (WakeUp) WakeUp();
}

// Messages are delivered first in, first out. Those whose handle no longer finds a control are
// dropped.
void TApplication::ProcessMessages() {
    // Messages posted while delivering are delivered too, within a bound that stops a control
    // that re-posts forever.
    for (size_t delivered = 0; !FQueue.empty() && delivered < 100000; ++delivered) {
        // The message is copied and popped before delivery, since WndProc may post more messages
        // or free the target.
        Posted p = FQueue.front();
        FQueue.pop_front();
        if (TWinControl* target = FindControl(p.Handle)) target->WndProc(p.Message);
    }
}

} // namespace vcl
