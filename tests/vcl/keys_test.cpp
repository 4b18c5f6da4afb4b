// Enter and Escape as the VCL hands them out: the form's key preview, the focused control,
// then the form's default and cancel buttons.
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

using namespace vcl;

namespace {

// Derives from TObject so that its member functions can be bound as event handlers with
// rtl::MethodOf. Button clicks append the sender's name to Log.
struct Clicks : TObject {
    std::string Log;
    bool SwallowEnter = false;
    void Click(TObject* sender) { Log += static_cast<TComponent*>(sender)->Name() + ";"; }
    void FormKeyDown(TObject*, uint16_t& key, TShiftState) {
        // A key zeroed by the form's preview stops before the focused control and the default and
        // cancel buttons.
        if (SwallowEnter && key == VK_RETURN) key = 0;
    }
};

struct DialogKeysTest : ::testing::Test {
    // Ok is the default button and Cancel the cancel button, and each carries a ModalResult that a
    // click puts on the form. Other has none, so clicking it leaves mrNone.
    DialogKeysTest() {
        Form->SetClientSize(300, 200);
        Form->SetKeyPreview(true);
        Form->SetOnKeyDown(rtl::MethodOf<&Clicks::FormKeyDown>(&Log));
        Edit = Add<TEdit>("edName");
        Memo = Add<TMemo>("mmNote");
        Ok = Add<TButton>("btnOk");
        Ok->SetDefault(true);
        Ok->SetModalResult(mrOk);
        Cancel = Add<TButton>("btnCancel");
        Cancel->SetCancel(true);
        Cancel->SetModalResult(mrCancel);
        Other = Add<TButton>("btnOther");
        Form->Show();
    }
    ~DialogKeysTest() override { delete Form; }
    // Each control is owned and parented by the form and takes part in Tab moves; only buttons get
    // the click logger.
    template <class C> C* Add(const char* name) {
        auto* c = new C(Form);
        c->SetName(name);
        c->SetParent(Form);
        c->SetTabStop(true);
        if constexpr (std::is_base_of_v<TButton, C>)
            c->SetOnClick(rtl::MethodOf<&Clicks::Click>(&Log));
        return c;
    }
    TForm* Form = new TForm(nullptr);
    Clicks Log;
    TEdit* Edit;
    TMemo* Memo;
    TButton *Ok, *Cancel, *Other;
};

} // namespace

TEST_F(DialogKeysTest, EnterAndEscapeReachTheDefaultAndCancelButtons) {
    struct Case {
        const char* Name;
        std::function<TWinControl*(DialogKeysTest&)> Setup;
        uint16_t Key;
        TShiftState Shift;
        const char* Clicked;
        int Result;
    };
    const Case cases[] = {
        {"enter in an edit", [](auto& t) { return t.Edit; }, VK_RETURN, {}, "btnOk;", mrOk},
        {"escape in an edit",
         [](auto& t) { return t.Edit; },
         VK_ESCAPE,
         {},
         "btnCancel;",
         mrCancel},
        {"enter on another button clicks that one",
         [](auto& t) { return t.Other; },
         VK_RETURN,
         {},
         "btnOther;",
         mrNone},
        {"a memo keeps enter for its lines",
         [](auto& t) { return t.Memo; },
         VK_RETURN,
         {},
         "",
         mrNone},
        {"a memo leaves escape",
         [](auto& t) { return t.Memo; },
         VK_ESCAPE,
         {},
         "btnCancel;",
         mrCancel},
        {"a disabled default button takes nothing",
         [](auto& t) {
             t.Ok->SetEnabled(false);
             return t.Edit;
         },
         VK_RETURN,
         {},
         "",
         mrNone},
        {"the form's key preview comes first",
         [](auto& t) {
             t.Log.SwallowEnter = true;
             return t.Edit;
         },
         VK_RETURN,
         {},
         "",
         mrNone},
        {"ctrl+enter is no dialog key",
         [](auto& t) { return t.Edit; },
         VK_RETURN,
         {TShiftStateItem::ssCtrl},
         "",
         mrNone},
    };
    // Some Setup lambdas change shared fixture state (Ok disabled, SwallowEnter set), so every
    // case first resets that state and the form's ModalResult.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Log.Log.clear();
        Log.SwallowEnter = false;
        Ok->SetEnabled(true);
        Form->SetModalResult(mrNone);
        TWinControl* focused = c.Setup(*this);
        focused->SetFocus();
        uint16_t key = c.Key;
        // Enter in a memo stays in the memo, so no button is clicked. Escape still reaches Cancel,
        // and Ctrl+Enter reaches no button.
        focused->DoKeyDown(key, c.Shift);
        EXPECT_EQ(Log.Log, c.Clicked);
        EXPECT_EQ(Form->ModalResult(), c.Result);
    }
}
