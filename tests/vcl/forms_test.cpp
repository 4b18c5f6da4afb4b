/*
 * Builds TfrmProbe from a registered resource and checks focus and key handling against the
 * handlers' text trail in Log. Creating the form reads the resource, so OnCreate has logged before
 * any test step. Tab moves focus by TabOrder and calls OnExit and then OnEnter. KeyPreview lets
 * the form's key handler see keys before the focused control. Close with caFree posts a release
 * that a later ProcessMessages carries out. ShowModal returns what Application().ModalDriver
 * leaves in ModalResult.
 */
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"

#include "platform/rtl/ClassBuilder.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

class TProbeEdit : public TWinControl {
    RTL_DECLARE_CLASS(TProbeEdit, TWinControl)
public:
    // TabStop is set here because the resource never sets it, and without it the edits would take
    // no part in Tab moves.
    explicit TProbeEdit(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }
};

RTL_BEGIN_CLASS(TProbeEdit, TWinControl)
RTL_END_CLASS

class TfrmProbe : public TForm {
    RTL_DECLARE_CLASS(TfrmProbe, TForm)
public:
    using TForm::TForm;
    void FormCreate(TObject*) { Log += "create;"; }
    void FormDestroy(TObject*) { Log += "destroy;"; }
    void FormHide(TObject*) { Log += "hide;"; }
    // caFree makes Close post a release request instead of only hiding the form.
    void FormClose(TObject*, TCloseAction& a) { a = TCloseAction::caFree; }
    void EdEnter(TObject* s) { Log += "enter " + static_cast<TComponent*>(s)->Name() + ";"; }
    void EdExit(TObject* s) {
        Log += "exit " + static_cast<TComponent*>(s)->Name() + ";";
        // Setting the focus back from inside OnExit must cancel the move under way.
        if (s == ed01 && KeepEd01) ed01->SetFocus(); // a check that refuses to let go
    }
    // Setting key to 0 marks it as used; with KeyPreview on, this runs before the focused
    // control's handler, which then never sees F2.
    void FormKeyDown(TObject*, uint16_t& key, TShiftState) {
        if (key == VK_F2) {
            Log += "F2;";
            key = 0;
        }
    }
    void EdKeyDown(TObject* s, uint16_t& key, TShiftState) {
        Log += "key " + static_cast<TComponent*>(s)->Name() + " " + std::to_string(key) + ";";
    }
    TWinControl* pnlMain = nullptr;
    TProbeEdit *ed01 = nullptr, *ed02 = nullptr, *ed03 = nullptr;
    std::string Log;
    bool KeepEd01 = false;
};

RTL_BEGIN_CLASS(TfrmProbe, TForm)
c.Field("pnlMain", &TfrmProbe::pnlMain);
c.Field("ed01", &TfrmProbe::ed01);
c.Field("ed02", &TfrmProbe::ed02);
c.Field("ed03", &TfrmProbe::ed03);
c.Method<&TfrmProbe::FormCreate>("FormCreate");
c.Method<&TfrmProbe::FormDestroy>("FormDestroy");
c.Method<&TfrmProbe::FormHide>("FormHide");
c.Method<&TfrmProbe::FormClose>("FormClose");
c.Method<&TfrmProbe::EdEnter>("EdEnter");
c.Method<&TfrmProbe::EdExit>("EdExit");
c.Method<&TfrmProbe::FormKeyDown>("FormKeyDown");
c.Method<&TfrmProbe::EdKeyDown>("EdKeyDown");
RTL_END_CLASS

// ed02 comes before ed01 in the tab order although it is created later.
const char* const Resource = R"(object frmProbe: TfrmProbe
  Width = 400
  Height = 300
  KeyPreview = True
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnHide = FormHide
  OnClose = FormClose
  OnKeyDown = FormKeyDown
  object pnlMain: TWinControl
    object ed01: TProbeEdit
      TabOrder = 1
      OnEnter = EdEnter
      OnExit = EdExit
      OnKeyDown = EdKeyDown
    end
    object ed02: TProbeEdit
      TabOrder = 0
      OnEnter = EdEnter
      OnExit = EdExit
    end
  end
  object ed03: TProbeEdit
    OnEnter = EdEnter
    OnExit = EdExit
  end
end
)";

struct Registered {
    Registered() { RegisterFormResource("TfrmProbe", "Probe.dfm", Resource); }
};

// The static ensures that the resource is registered before the first Create, whichever test runs
// first.
TfrmProbe* NewProbe() {
    static Registered once;
    return Create<TfrmProbe>(nullptr);
}

} // namespace

TEST(Forms, TabOrderExitEnterAndRefusedExit) {
    TfrmProbe* f = NewProbe();
    EXPECT_EQ(f->Log, "create;");
    f->Show();
    // ed02 has TabOrder 0 inside pnlMain, which comes before ed03 on the form, so the first
    // showing focuses ed02.
    EXPECT_EQ(f->ActiveControl(), f->ed02); // the first in tab order
    f->Log.clear();
    uint16_t tab = VK_TAB;
    // ed02 has no OnKeyDown, so the log gets no key entry for it; ed01's EdKeyDown logs "key ed01
    // 9" before the focus moves on.
    f->ed02->DoKeyDown(tab, {});
    EXPECT_EQ(f->ActiveControl(), f->ed01);
    // The key is reassigned because DoKeyDown takes it by reference and may change it.
    f->ed01->DoKeyDown(tab = VK_TAB, {});
    EXPECT_EQ(f->ActiveControl(), f->ed03);
    // Shift+Tab from ed03 steps back to the last control of pnlMain's order, ed01 (TabOrder 1).
    f->ed03->DoKeyDown(tab = VK_TAB, {TShiftStateItem::ssShift});
    EXPECT_EQ(f->ActiveControl(), f->ed01);
    EXPECT_EQ(f->Log, "exit ed02;enter ed01;key ed01 9;exit ed01;enter ed03;exit ed03;enter ed01;");

    f->KeepEd01 = true;
    f->Log.clear();
    // EdExit refocuses ed01, so ed03 never becomes the active control.
    f->ed03->SetFocus();
    EXPECT_EQ(f->ActiveControl(), f->ed01); // the exit handler kept the focus
    f->KeepEd01 = false;
    f->SelectNext(f->ed01, true, true);
    EXPECT_EQ(f->ActiveControl(), f->ed03);

    f->ed01->SetEnabled(false);
    EXPECT_FALSE(f->ed01->CanFocus());
    EXPECT_THROW(f->ed01->SetFocus(), EInvalidOperation);
    // Forward from ed03 wraps around to the start of the order, which is ed02.
    f->SelectNext(f->ed03, true, true); // skips the disabled one
    EXPECT_EQ(f->ActiveControl(), f->ed02);
    f->Free();
}

TEST(Forms, KeyPreviewSwallowsKeys) {
    TfrmProbe* f = NewProbe();
    f->Show();
    f->ed01->SetFocus();
    f->Log.clear();
    uint16_t key = VK_F2;
    // DoKeyDown returns true here because the form's preview set the key to 0.
    EXPECT_TRUE(f->ed01->DoKeyDown(key, {}));
    key = 'A';
    f->ed01->DoKeyDown(key, {});
    EXPECT_EQ(f->Log, "F2;key ed01 65;");
    f->SetKeyPreview(false);
    f->Log.clear();
    f->ed01->DoKeyDown(key = VK_F2, {});
    // With preview off, F2 reaches the edit unchanged and logs as 113.
    EXPECT_EQ(f->Log, "key ed01 113;");
    f->Free();
}

TEST(Forms, PostedCloseFreesOnTheNextProcessMessages) {
    TfrmProbe* f = NewProbe();
    f->Show();
    std::string* log = &f->Log;
    TComponent* watcher = new TComponent(nullptr);
    f->FreeNotification(watcher);
    f->Close(); // caFree: a release request is posted
    // Close only posts; the single pending message is the release request, and no hide or destroy
    // has been logged yet.
    ASSERT_EQ(Application().PendingMessages(), 1u);
    EXPECT_EQ(*log, "create;enter ed02;");
    Application().ProcessMessages();
    EXPECT_EQ(Application().PendingMessages(), 0u);
    // The form is gone; a second request to the stale handle is dropped.
    PostMessage(0x1, WM_CLOSE);
    Application().ProcessMessages();
    watcher->Free();
}

// A form freed while shown is hidden first: OnHide, then OnDestroy (a host told of both learns
// that the window went away before the form did). A hidden form only reports its destruction.
TEST(Forms, FreeingAShownFormHidesItFirst) {
    const struct {
        bool Show, ByClose;
        const char* Log;
    } cases[] = {
        {true, false, "hide;destroy;"}, {true, true, "hide;destroy;"}, {false, false, "destroy;"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Log);
        TfrmProbe* f = NewProbe();
        if (c.Show) f->Show();
        // The form's own log dies with it: handlers that write into this one.
        std::string log;
        // The handlers get the address of the local string as their data pointer, so the trail
        // outlives the form they watch.
        auto* data = reinterpret_cast<rtl::TObject*>(&log);
        f->SetOnHide(rtl::TNotifyEvent(
            [](rtl::TObject* d, rtl::TObject*) { *reinterpret_cast<std::string*>(d) += "hide;"; },
            data));
        f->SetOnDestroy(rtl::TNotifyEvent(
            [](rtl::TObject* d, rtl::TObject*) {
                *reinterpret_cast<std::string*>(d) += "destroy;";
            },
            data));
        if (c.ByClose) {
            f->Close();
            Application().ProcessMessages();
        } else {
            f->Free();
        }
        EXPECT_EQ(log, c.Log);
    }
}

TEST(Forms, ModalRunsWithTheDriver) {
    TfrmProbe* f = NewProbe();
    // Clearing OnClose keeps FormClose's caFree from freeing the form when the third driver calls
    // Close.
    f->SetOnClose({});
    Application().ModalDriver = [](TCustomForm& form) { form.SetModalResult(mrOk); };
    // ShowModal calls the driver, and the ModalResult the driver sets is returned; the form is
    // hidden afterwards.
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_FALSE(f->Visible());
    Application().ModalDriver = nullptr;
    // With no driver, or with a driver that only closes the form, ShowModal returns mrCancel.
    EXPECT_EQ(f->ShowModal(), mrCancel);
    Application().ModalDriver = [](TCustomForm& form) { form.Close(); };
    EXPECT_EQ(f->ShowModal(), mrCancel);
    Application().ModalDriver = nullptr;
    f->Free();
}
