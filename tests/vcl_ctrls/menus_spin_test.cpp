/*
 * Tests shortcut text conversion, menus built from form files, popups chosen through a handler, a
 * form's main menu bar, and TSpinEdit bounds and input. Clicks records the Name of each clicked
 * component in order, and Preview records the keys the form's OnKeyDown receives. Each test builds
 * its own form, and the form's owned components are freed with it.
 */
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Spin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcl;

namespace {

struct Clicks : TObject {
    std::vector<std::string> Names;
    void Click(TObject* s) { Names.push_back(static_cast<TComponent*>(s)->Name()); }
};

TEST(ShortCuts, TextRoundTrip) {
    struct Case {
        uint16_t key;
        TShiftState shift;
        const char* text;
    } cases[] = {
        {'S', {TShiftStateItem::ssCtrl}, "Ctrl+S"},
        {0x74, {TShiftStateItem::ssShift}, "Shift+F5"},
        {VK_DELETE, {TShiftStateItem::ssAlt}, "Alt+Del"},
        {VK_RETURN, {TShiftStateItem::ssShift, TShiftStateItem::ssCtrl}, "Shift+Ctrl+Enter"},
        {'7', {}, "7"},
    };
    for (const Case& c : cases) {
        // Each case converts both ways: key and shift to text, and that text back to the same
        // shortcut.
        TShortCut s = ShortCut(c.key, c.shift);
        EXPECT_EQ(ShortCutToText(s), c.text);
        EXPECT_EQ(TextToShortCut(c.text), s);
    }
    // Parsing ignores case. A modifier with no key and an unknown modifier both give 0.
    EXPECT_EQ(TextToShortCut("ctrl+s"), ShortCut('S', {TShiftStateItem::ssCtrl}));
    EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
    EXPECT_EQ(TextToShortCut("Hyper+Q"), 0);
    EXPECT_EQ(ShortCutToText(ShortCut(0x07, {})), "");
    uint16_t key;
    TShiftState shift;
    // 16467 is 0x4053: its low byte 0x53 is 'S', and the checks show the rest reads as Ctrl.
    ShortCutToKey(16467, key, shift); // as a resource stores Ctrl+S
    EXPECT_EQ(key, 'S');
    EXPECT_TRUE(shift.Contains(TShiftStateItem::ssCtrl));
    // A single "&" is removed and "&&" becomes "&".
    EXPECT_EQ(StripHotkey("&File && more"), "File & more");
}

TEST(Menus, ResourceBuildsTheTreeAndRadioItemsAreExclusive) {
    TForm form(nullptr);
    ReadFormResource(&form, R"(object F: TForm
  object Popup: TPopupMenu
    object Small: TMenuItem
      Caption = '&Small'
      RadioItem = True
      GroupIndex = 1
      Checked = True
    end
    object Large: TMenuItem
      Caption = '&Large'
      RadioItem = True
      GroupIndex = 1
      AutoCheck = True
    end
    object Sep: TMenuItem
      Caption = '-'
    end
    object More: TMenuItem
      Caption = 'More'
      object Save: TMenuItem
        Caption = '&Save'
        ShortCut = 16467
      end
    end
  end
end
)",
                     "F.dfm");
    auto* popup = static_cast<TPopupMenu*>(form.FindComponent("Popup"));
    ASSERT_TRUE(popup);
    TMenuItem* root = popup->Items();
    ASSERT_EQ(root->Count(), 4);
    auto* small = root->Items(0);
    auto* large = root->Items(1);
    // Find matches captions ignoring case and the hotkey "&": "more" finds 'More' and "Save" finds
    // '&Save'.
    auto* save = root->Find("more")->Find("Save");
    ASSERT_TRUE(save);
    EXPECT_TRUE(root->Items(2)->IsLine());
    EXPECT_EQ(save->GetParentMenu(), popup);
    EXPECT_EQ(ShortCutToText(save->ShortCut()), "Ctrl+S");

    Clicks log;
    for (auto* item : {small, large, save})
        item->SetOnClick(rtl::MethodOf<&Clicks::Click>(&log));
    // Small and Large share group 1, so checking Large unchecks Small.
    large->Click(); // AutoCheck on a radio item checks it
    EXPECT_TRUE(large->Checked());
    EXPECT_FALSE(small->Checked());
    // IsShortCut finds Save inside the submenu, and stops matching it once it is disabled.
    EXPECT_TRUE(popup->IsShortCut('S', {TShiftStateItem::ssCtrl}));
    save->SetEnabled(false);
    EXPECT_FALSE(popup->IsShortCut('S', {TShiftStateItem::ssCtrl}));
    // Calling Click directly still fires OnClick on the disabled item, as the log shows.
    save->Click();
    EXPECT_EQ(log.Names, (std::vector<std::string>{"Large", "Save"}));
    // FindAccel searches only root's own items: '&Small' matches "s", while '&Save' is nested one
    // level down.
    EXPECT_EQ(root->FindAccel(U's'), small);
    EXPECT_THROW(root->Items(9), EMenuError);
    EXPECT_THROW(root->Add(save), EMenuError); // already in a menu
}

TEST(Menus, PopupThroughTheHandlerClicksTheChosenItem) {
    TForm form(nullptr);
    auto* popup = new TPopupMenu(&form);
    auto* item = new TMenuItem(&form);
    item->SetName("Copy");
    popup->Items()->Add(item);
    Clicks log;
    item->SetOnClick(rtl::MethodOf<&Clicks::Click>(&log));
    auto* edit = new TWinControl(&form);
    edit->SetParent(&form);
    edit->SetPopupMenu(popup);
    int seenX = 0;
    // The handler receives the menu and position and returns the item to click.
    SetPopupHandler([&](TPopupMenu& m, int x, int) {
        seenX = x;
        return m.Items()->Items(0);
    });
    EXPECT_TRUE(ShowControlPopup(*edit, 40, 50));
    EXPECT_EQ(seenX, 40);
    EXPECT_EQ(popup->PopupComponent(), edit);
    EXPECT_EQ(log.Names, (std::vector<std::string>{"Copy"}));
    // With the handler cleared, Popup chooses nothing, so no click is logged.
    SetPopupHandler(nullptr);
    popup->Popup(1, 1); // headless: nothing chosen
    EXPECT_EQ(log.Names.size(), 1u);
    // Freeing an item takes it out of its menu.
    item->Free();
    EXPECT_EQ(popup->Items()->Count(), 0);
}

// Records the keys the form's preview sees.
struct Preview : TObject {
    std::vector<uint16_t> Keys;
    void KeyDown(TObject*, uint16_t& key, TShiftState) { Keys.push_back(key); }
};

TEST(Menus, TheFormsMenuBarTakesItsRoomAndItsKeysFirst) {
    TForm form(nullptr);
    ReadFormResource(&form, R"(object F: TForm
  BorderStyle = bsSingle
  ClientWidth = 300
  ClientHeight = 200
  KeyPreview = True
  Menu = MainMenu1
  object MainMenu1: TMainMenu
    object mnuFile: TMenuItem
      Caption = '&File'
      object mnuSave: TMenuItem
        Caption = '&Save'
        ShortCut = 16467
      end
    end
  end
  object Edit1: TWinControl
    TabStop = True
  end
  object Popup: TPopupMenu
    object mnuCopy: TMenuItem
      Caption = 'Copy'
      ShortCut = 16451
    end
  end
end
)",
                     "F.dfm");
    auto* menu = static_cast<TMainMenu*>(form.FindComponent("MainMenu1"));
    ASSERT_EQ(form.Menu(), menu);
    // The client size holds; the outer height has the bar in it.
    EXPECT_EQ(form.ClientHeight(), 200);
    // The outer height adds the frame terms and MenuBarHeight to the unchanged client height.
    EXPECT_EQ(form.Height(), 200 + 2 * 3 + 19 + TCustomForm::MenuBarHeight);

    Clicks log;
    Preview preview;
    for (const char* name : {"mnuSave", "mnuCopy"})
        static_cast<TMenuItem*>(form.FindComponent(name))
            ->SetOnClick(rtl::MethodOf<&Clicks::Click>(&log));
    form.SetOnKeyDown(rtl::MethodOf<&Preview::KeyDown>(&preview));
    auto* edit = static_cast<TWinControl*>(form.FindComponent("Edit1"));
    edit->SetPopupMenu(form.FindComponent("Popup"));

    // Ctrl+S: the bar's item, before the key preview; Ctrl+C: the control's popup menu.
    for (uint16_t k : {uint16_t('S'), uint16_t('C')}) {
        uint16_t key = k;
        // DoKeyDown returns true and sets the key to 0 once a shortcut fires, so the form's
        // preview never receives it.
        EXPECT_TRUE(edit->DoKeyDown(key, {TShiftStateItem::ssCtrl}));
        EXPECT_EQ(key, 0);
    }
    EXPECT_EQ(log.Names, (std::vector<std::string>{"mnuSave", "mnuCopy"}));
    EXPECT_TRUE(preview.Keys.empty());
    uint16_t other = 'X';
    // Ctrl+X matches no shortcut, so it reaches the form's OnKeyDown through KeyPreview.
    edit->DoKeyDown(other, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(preview.Keys, (std::vector<uint16_t>{'X'}));

    // The bar goes with its menu; the client area keeps its size.
    menu->Free();
    EXPECT_EQ(form.Menu(), nullptr);
    EXPECT_EQ(form.ClientHeight(), 200);
    EXPECT_EQ(form.Height(), 200 + 2 * 3 + 19);
}

TEST(SpinEdit, ValueWithinBoundsAndSteps) {
    TForm form(nullptr);
    auto* spin = new TSpinEdit(&form);
    spin->SetParent(&form);
    EXPECT_EQ(spin->Text(), "0");
    spin->SetMinValue(1);
    spin->SetMaxValue(10);
    // 42 is clamped to MaxValue 10, and the text follows.
    spin->SetValue(42);
    EXPECT_EQ(spin->Text(), "10");
    // UpClick at the maximum leaves the value at 10.
    spin->UpClick();
    EXPECT_EQ(spin->Value(), 10);
    uint16_t down = VK_DOWN;
    spin->KeyDown(down, {});
    EXPECT_EQ(spin->Value(), 9);
    // Text is parsed into Value: something that is not a number reads as MinValue, while
    // surrounding spaces and a plus sign are accepted.
    spin->SetText("abc");
    EXPECT_EQ(spin->Value(), 1); // no number reads as MinValue
    spin->SetText(" +7 ");
    EXPECT_EQ(spin->Value(), 7);
    spin->SetReadOnly(true);
    spin->UpClick();
    EXPECT_EQ(spin->Value(), 7);

    // Equal bounds mean no bounds; stepping stops at the largest number.
    spin->SetReadOnly(false);
    spin->SetMinValue(0);
    spin->SetMaxValue(0);
    // With no bounds, UpClick at 2147483647 does not wrap to a negative value.
    spin->SetValue(2147483647);
    spin->UpClick();
    EXPECT_EQ(spin->Value(), 2147483647);

    // Digits, signs and backspace (8) are accepted; letters, space and carriage return are not.
    // With EditorEnabled false, even digits are refused.
    for (char32_t ok : {U'5', U'-', U'+', char32_t(8)})
        EXPECT_TRUE(spin->IsValidChar(ok));
    for (char32_t bad : {U'a', U' ', U'\r'})
        EXPECT_FALSE(spin->IsValidChar(bad));
    spin->SetEditorEnabled(false);
    EXPECT_FALSE(spin->IsValidChar(U'5'));
}

} // namespace
