// The converter's walks over controls: whole forms converted for display, what classes keep
// beyond their published texts, and message dialogs in the display font.
#include "services/CodeConverter.h"

#include "components/SelectPnl.h"

#include "platform/db/DBCtrls.h"
#include "platform/rtl/UpdateScope.h"
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Tabs.h"
#include "platform/vcl/TreeView.h"

#include <mutex>
#include <vector>

namespace {

// One registry entry: the class whose instances and descendants it converts, whether it waits for
// a deep conversion, and the callback.
struct ClassConverterEntry {
    const rtl::TClassInfo* Class;
    bool DeepOnly;
    TClassTextConverter Fn;
};

// A single mutex guards the registry for both registration and the copy ConvertForm takes.
std::mutex& RegistryLock() {
    static std::mutex m;
    return m;
}

void RegisterBuiltIns(std::vector<ClassConverterEntry>& list);

// Built once with the built-in entries on first use; registered entries append after them, so the
// built-ins are tried first.
std::vector<ClassConverterEntry>& ClassConverters() {
    static std::vector<ClassConverterEntry> list = [] {
        std::vector<ClassConverterEntry> l;
        RegisterBuiltIns(l);
        return l;
    }();
    return list;
}

// Rewrites non-empty lines in place through Put, so the line count stays; a null list is ignored.
void ConvertStrings(const TCodeConverter& cv, rtl::TStrings* s, uint8_t mode) {
    if (!s) return;
    for (int i = 0; i < s->Count(); ++i) {
        const std::string& line = s->Get(i);
        if (!line.empty()) s->Put(i, cv.ConvertString(mode, line));
    }
}

// Column captions first, then each item's caption and sub-items; empty captions pass through
// ConvertString unchanged.
void ConvertListView(const TCodeConverter& cv, vcl::TCustomListView& lv, uint8_t m) {
    for (int i = 0; i < lv.Columns()->Count(); ++i) {
        vcl::TListColumn* col = lv.Columns()->Items(i);
        col->SetCaption(cv.ConvertString(m, col->Caption()));
    }
    for (int i = 0; i < lv.Items()->Count(); ++i) {
        vcl::TListItem* item = lv.Items()->Item(i);
        item->SetCaption(cv.ConvertString(m, item->Caption()));
        ConvertStrings(cv, item->SubItems(), m);
    }
}

// Where a new class learns to convert its texts: one entry per class, by class name.
void RegisterBuiltIns(std::vector<ClassConverterEntry>& list) {
    // Not deep: any list view or descendant converts on every call in modes 1 and 2.
    list.push_back({&vcl::TCustomListView::StaticClassInfo(), false,
                    [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
                        ConvertListView(cv, static_cast<vcl::TCustomListView&>(c), m);
                    }});
    list.push_back({&vcl::TStringGrid::StaticClassInfo(), true,
                    [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
                        auto& g = static_cast<vcl::TStringGrid&>(c);
                        // Every cell, fixed ones included, is addressed column first; empty cells
                        // are skipped.
                        for (int r = 0; r < g.RowCount(); ++r)
                            for (int k = 0; k < g.ColCount(); ++k) {
                                const std::string& s = g.Cells(k, r);
                                if (!s.empty()) g.SetCells(k, r, cv.ConvertString(m, s));
                            }
                    }});
    list.push_back({&components::TSelectPanel::StaticClassInfo(), false,
                    [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
                        auto& p = static_cast<components::TSelectPanel&>(c);
                        // Through the setters, so that the labels, the check box and the hints
                        // follow.
                        auto converted = [&](rtl::TStrings* s) {
                            // The copy is converted, not the panel's list, so the change reaches
                            // the panel only through its setter.
                            rtl::TStringList copy;
                            copy.Assign(s);
                            ConvertStrings(cv, &copy, m);
                            return copy;
                        };
                        rtl::TStringList hints = converted(p.ChildHints());
                        p.SetChildHints(&hints);
                        rtl::TStringList begin = converted(p.BeginWords());
                        p.SetBeginWords(&begin);
                        rtl::TStringList final = converted(p.FinalWords());
                        p.SetFinalWords(&final);
                        p.SetHintWord(cv.ConvertString(m, p.HintWord()));
                        // ListBox is dereferenced without a check, so the panel must have one.
                        ConvertListView(cv, *p.ListBox, m);
                    }});
    // Deep only, because every node's text is rewritten.
    list.push_back({&vcl::TCustomTreeView::StaticClassInfo(), true,
                    [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
                        vcl::TTreeNodes* nodes = static_cast<vcl::TCustomTreeView&>(c).Items();
                        // One redraw for the whole tree.
                        rtl::TUpdateScope update(*nodes);
                        // Runs from the first node along GetNext until it yields null; empty node
                        // texts go through ConvertString too.
                        for (vcl::TTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNext())
                            n->SetText(cv.ConvertString(m, n->Text()));
                    }});
    // A tab set converts on every call in modes 1 and 2, not only deep ones.
    list.push_back({&vcl::TTabSet::StaticClassInfo(), false,
                    [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
                        // Line by line: the tabs stay, and so does the selected one.
                        auto& tabs = static_cast<vcl::TTabSet&>(c);
                        ConvertStrings(cv, tabs.Tabs(), m);
                    }});
    // Only the navigator's Hints list converts; empty lines are kept as they are.
    list.push_back({&db::TDBNavigator::StaticClassInfo(), false,
                    [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
                        // The hints set on the navigator; the default ones are English.
                        ConvertStrings(cv, static_cast<db::TDBNavigator&>(c).Hints(), m);
                    }});
    // The string-align grid's cells are a string grid's; it adds what it keeps per cell, row
    // and column.
    list.push_back(
        {&vcl::TStringAlignGrid::StaticClassInfo(), true,
         [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
             auto& g = static_cast<vcl::TStringAlignGrid&>(c);
             // Each hint is changed through the reference the visitor passes; empty hints are
             // skipped.
             g.ForEachHint([&](std::string& hint) {
                 if (!hint.empty()) hint = cv.ConvertString(m, hint);
             });
             g.ForEachFont([&](vcl::TFont& font) { TCodeConverter::SetFontForMode(&font, m); });
             g.ForEachItems([&](rtl::TStrings& items) { ConvertStrings(cv, &items, m); });
         }});
}

} // namespace

// Appends under the lock and keeps the class info by address, so it must outlive the registry; a
// class registered twice runs twice.
void RegisterClassTextConverter(const rtl::TClassInfo& cls, bool deepOnly, TClassTextConverter fn) {
    std::lock_guard<std::mutex> g(RegistryLock());
    ClassConverters().push_back({&cls, deepOnly, std::move(fn)});
}

void TCodeConverter::SetFontForMode(vcl::TFont* font, uint8_t mode) {
    // No translator is needed, so fonts change even in modes whose texts stay; a null font is
    // ignored.
    if (!font) return;
    font->SetName(ConverterFontName);
    font->SetCharset(mode == 2 || mode == 3 ? Big5CharsetNumber : GB2312CharsetNumber);
}

namespace {

// Null unless the published property exists, has a getter, is of class kind and currently holds a
// TFont.
vcl::TFont* FontProp(vcl::TComponent* c, std::string_view name) {
    const rtl::TPropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || !p->GetObj || p->PropType->Kind != rtl::TTypeKind::tkClass) return nullptr;
    rtl::TObject* o = p->GetObj(c);
    return o && o->InheritsFrom(vcl::TFont::StaticClassInfo()) ? static_cast<vcl::TFont*>(o)
                                                               : nullptr;
}

// Null unless the published property exists, has a getter, is of class kind and currently holds a
// TStrings.
rtl::TStrings* StringsProp(vcl::TComponent* c, std::string_view name) {
    const rtl::TPropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || !p->GetObj || p->PropType->Kind != rtl::TTypeKind::tkClass) return nullptr;
    rtl::TObject* o = p->GetObj(c);
    return o && o->InheritsFrom(rtl::TStrings::StaticClassInfo()) ? static_cast<rtl::TStrings*>(o)
                                                                  : nullptr;
}

// Only a string property with both a getter and a setter comes back, so callers need no further
// checks.
const rtl::TPropInfo* StrProp(vcl::TComponent* c, std::string_view name) {
    const rtl::TPropInfo* p = rtl::GetPropInfo(c, name);
    return p && p->GetStr && p->SetStr && p->PropType->Kind == rtl::TTypeKind::tkString ? p
                                                                                        : nullptr;
}

} // namespace

void TCodeConverter::ConvertComponentProps(vcl::TComponent* c, uint8_t m) {
    // A text the library refuses stays as designed rather than failing the whole form.
    auto convert = [&](const std::string& s) {
        try {
            return ConvertString(m, s);
        } catch (const std::exception&) {
            return s;
        }
    };
    // Fonts come first and are set for every mode ConvertForm passes, mode 3 included.
    for (const char* name : {"Font", "TitleFont"})
        SetFontForMode(FontProp(c, name), m);
    // Edits and combo boxes answer their Text as Caption: what is typed is data, not a caption.
    const bool textIsCaption = StrProp(c, "Text") != nullptr;
    // When Text is writable, Caption is skipped and only the two hints are converted; empty values
    // are not written.
    for (const char* name : {"Caption", "Hint", "ButtonHint"})
        if (const rtl::TPropInfo* p = StrProp(c, name)) {
            if (textIsCaption && name == std::string_view("Caption")) continue;
            const std::string s = p->GetStr(c);
            if (!s.empty()) p->SetStr(c, convert(s));
        }
    for (const char* name : {"Items", "Lines"})
        if (rtl::TStrings* s = StringsProp(c, name)) {
            // Replacing the lines of a combo box clears its selection: keep it.
            const rtl::TPropInfo* index = rtl::GetPropInfo(c, "ItemIndex");
            // The selection is saved only when ItemIndex can be both read and written, and it is
            // written back only if the replacement moved it.
            const bool keep = index && index->GetOrd && index->SetOrd;
            const int64_t selected = keep ? index->GetOrd(c) : -1;
            // The list converts as a single text, so one translator call and one SetText cover
            // every line.
            const std::string text = s->Text();
            if (!text.empty()) s->SetText(convert(text));
            if (keep && index->GetOrd(c) != selected) index->SetOrd(c, selected);
        }
    // Status bar panels are converted one by one, with empty texts passed through as well.
    if (const rtl::TPropInfo* p = rtl::GetPropInfo(c, "Panels"); p && p->GetObj) {
        rtl::TObject* o = p->GetObj(c);
        if (o && o->InheritsFrom(vcl::TStatusPanels::StaticClassInfo())) {
            auto* panels = static_cast<vcl::TStatusPanels*>(o);
            for (int i = 0; i < panels->Count(); ++i) {
                vcl::TStatusPanel* panel = panels->Items(i);
                panel->SetText(convert(panel->Text()));
            }
        }
    }
}

void TCodeConverter::ConvertForm(vcl::TComponent* form, bool deep) {
    // Returns at once without a translator or form, so not even fonts change.
    if (!FTranslator || !form) return;
    const uint8_t m = FUIConvertMode;
    // System code page 950 converts the form caption from simplified to traditional regardless of
    // the interface mode.
    if (FSystemCodePage == "950")
        if (const rtl::TPropInfo* p = StrProp(form, "Caption"))
            p->SetStr(form, ConvertText(2, p->GetStr(form)).AsString());
    for (const char* name : {"Hint", "ButtonHint"})
        if (const rtl::TPropInfo* p = StrProp(form, name))
            p->SetStr(form, ConvertText(m, p->GetStr(form)).AsString());
    // The screen's icon, hint and menu fonts, and the owner-draw switches of lists and menus,
    // have no counterpart: Qt draws every text in its control's own font.
    std::vector<ClassConverterEntry> converters;
    {
        // Copying under the lock lets the callbacks run unlocked and keeps the loop stable if
        // registration happens meanwhile.
        std::lock_guard<std::mutex> g(RegistryLock());
        converters = ClassConverters();
    }
    for (int i = 0; i < form->ComponentCount(); ++i) {
        vcl::TComponent* c = form->Components(i);
        ConvertComponentProps(c, m);
        if (m != 1 && m != 2) continue;
        // Matching goes through InheritsFrom, so an entry for a base class runs for every
        // descendant, and a component matching several entries runs each in registry order.
        for (const ClassConverterEntry& e : converters)
            if ((deep || !e.DeepOnly) && c->InheritsFrom(*e.Class)) e.Fn(*this, *c, m);
    }
}

int TCodeConverter::MessageDialog(const std::string& text, vcl::TMsgDlgType type,
                                  vcl::TMsgDlgButtons buttons) {
    // No dialog is shown for an empty text; the result is 0.
    if (text.empty()) return 0;
    std::string msg = text;
    if (FUICodePage == "936" || FSystemCodePage == "936") msg += "      ";
    vcl::TMessageForm* dlg = vcl::CreateMessageDialog(msg, type, buttons);
    int result = vcl::mrNone;
    // The dialog is freed whether Execute returns or throws, and an exception is rethrown after
    // the free.
    try {
        vcl::TComponent* owner = Owner();
        // A minimized owning form is restored before the modal dialog, which then takes the form's
        // caption.
        if (owner && owner->InheritsFrom(vcl::TCustomForm::StaticClassInfo())) {
            auto* form = static_cast<vcl::TCustomForm*>(owner);
            if (form->WindowState() == vcl::TWindowState::wsMinimized)
                form->SetWindowState(vcl::TWindowState::wsNormal);
            dlg->SetCaption(form->Caption());
        }
        // The dialog's font gets the face and character set of the interface mode.
        SetFontForMode(dlg->Font(), FUIConvertMode);
        result = dlg->Execute();
    } catch (...) {
        dlg->Free();
        throw;
    }
    dlg->Free();
    return result;
}
