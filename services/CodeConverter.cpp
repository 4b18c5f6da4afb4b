/*
 * Converts texts between traditional and simplified Chinese for an interface and a database, using
 * code pages and conversion modes read from the client profile when the converter is built.
 * ConvertString picks the translator's direction by mode, and ConvertText spreads that choice over
 * variants and their arrays. The To/From methods apply the interface or database mode either
 * forward or reversed. ConvertForm walks a form's owned components. It first converts their
 * published fonts, captions, hints, lists and status panels by run-time type information, then
 * runs every matching entry of a class registry that starts with built-in entries and is guarded
 * by one mutex. No text converts unless a translator was created, and that happens only for a
 * non-zero interface mode.
 */
#include "services/CodeConverter.h"

#include "services/TranslatorU.h"

#include "components/SelectPnl.h"

#include "platform/db/DBCtrls.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/UpdateScope.h"
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Tabs.h"
#include "platform/vcl/TreeView.h"

#include <mutex>
#include <vector>

namespace {

// Enumeration type information for the published DesignType property, built once on first use
// through a function-local static and shared by every converter.
const rtl::TTypeInfo* DesignTypeTypeInfo() {
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo("TDesignType", {"dtClient", "dtServer"});
    return t;
}

// One registry entry: the name matched against a component's class chain, whether the entry waits
// for a deep conversion, and the callback that converts the texts.
struct ClassConverterEntry {
    std::string ClassName;
    bool DeepOnly;
    TClassTextConverter Fn;
};

// A single mutex guards the registry, so that registrations and the copy ConvertForm takes never
// overlap.
std::mutex& RegistryLock() {
    static std::mutex m;
    return m;
}

void RegisterBuiltIns(std::vector<ClassConverterEntry>& list);

// The registry is filled with the built-in entries the first time it is reached. Later
// registrations append after them, so built-ins run before registered entries for a component that
// matches several.
std::vector<ClassConverterEntry>& ClassConverters() {
    static std::vector<ClassConverterEntry> list = [] {
        std::vector<ClassConverterEntry> l;
        RegisterBuiltIns(l);
        return l;
    }();
    return list;
}

// Converts each non-empty line in place through Put, so the count and order of lines stay as they
// were; a null list does nothing.
void ConvertStrings(const TCodeConverter& cv, rtl::TStrings* s, uint8_t mode) {
    if (!s) return;
    for (int i = 0; i < s->Count(); ++i) {
        const std::string& line = s->Get(i);
        if (!line.empty()) s->Put(i, cv.ConvertString(mode, line));
    }
}

// Converts every column caption, then every item's caption and its sub-items. Empty captions are
// passed on too, and ConvertString returns them unchanged.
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
    // Not deep: list views are converted on every ConvertForm call in modes 1 and 2.
    list.push_back(
        {"TCustomListView", false, [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
             ConvertListView(cv, static_cast<vcl::TCustomListView&>(c), m);
         }});
    list.push_back(
        {"TStringGrid", true, [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
             auto& g = static_cast<vcl::TStringGrid&>(c);
             // Visits every cell, fixed rows and columns included, addressing it column first;
             // empty cells are not rewritten.
             for (int r = 0; r < g.RowCount(); ++r)
                 for (int k = 0; k < g.ColCount(); ++k) {
                     const std::string& s = g.Cells(k, r);
                     if (!s.empty()) g.SetCells(k, r, cv.ConvertString(m, s));
                 }
         }});
    list.push_back(
        {"TSelectPanel", false, [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
             auto& p = static_cast<components::TSelectPanel&>(c);
             // Through the setters, so that the labels, the check box and the hints follow.
             auto converted = [&](rtl::TStrings* s) {
                 // Each list is copied and the copy is converted, so the panel's own list changes
                 // only when its setter receives the copy.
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
             // The panel's ListBox is converted as a list view and is dereferenced without a
             // check, so the panel must have one.
             ConvertListView(cv, *p.ListBox, m);
         }});
    list.push_back(
        {"TCustomTreeView", true, [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
             // Deep only, because every node of the tree is rewritten.
             vcl::TTreeNodes* nodes = static_cast<vcl::TCustomTreeView&>(c).Items();
             // One redraw for the whole tree.
             rtl::TUpdateScope update(*nodes);
             // Follows GetNext from the first node until it yields null, rewriting each node's
             // text, empty ones included.
             for (vcl::TTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNext())
                 n->SetText(cv.ConvertString(m, n->Text()));
         }});
    list.push_back({"TTabSet", false, [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
                        // Line by line: the tabs stay, and so does the selected one.
                        auto& tabs = static_cast<vcl::TTabSet&>(c);
                        ConvertStrings(cv, tabs.Tabs(), m);
                    }});
    list.push_back(
        {"TDBNavigator", false, [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
             // The hints set on the navigator; the default ones are English.
             ConvertStrings(cv, static_cast<db::TDBNavigator&>(c).Hints(), m);
         }});
    // The string-align grid's cells are a string grid's; it adds what it keeps per cell, row
    // and column.
    list.push_back(
        {"TStringAlignGrid", true, [](const TCodeConverter& cv, vcl::TComponent& c, uint8_t m) {
             auto& g = static_cast<vcl::TStringAlignGrid&>(c);
             // Hints are rewritten through the reference the visitor passes, fonts take the face
             // and character set of the mode, and item lists convert line by line.
             g.ForEachHint([&](std::string& hint) {
                 if (!hint.empty()) hint = cv.ConvertString(m, hint);
             });
             g.ForEachFont([&](vcl::TFont& font) { TCodeConverter::SetFontForMode(&font, m); });
             g.ForEachItems([&](rtl::TStrings& items) { ConvertStrings(cv, &items, m); });
         }});
}

} // namespace

// Appends under the registry lock; a class registered twice gets two entries, and both run.
void RegisterClassTextConverter(std::string className, bool deepOnly, TClassTextConverter fn) {
    std::lock_guard<std::mutex> g(RegistryLock());
    ClassConverters().push_back({std::move(className), deepOnly, std::move(fn)});
}

// Walks from the object's class through each Parent until one matches; a null object has no chain
// and gives false.
bool ClassChainHas(const rtl::TObject* obj, std::string_view className) {
    if (!obj) return false;
    for (const rtl::TClassInfo* c = obj->ClassInfo(); c; c = c->Parent)
        if (rtl::SameText(c->Name, className)) return true;
    return false;
}

// Publishes DesignType with its getter, setter and enumeration type information, so a form
// resource can stream it.
RTL_BEGIN_CLASS(TCodeConverter, vcl::TComponent)
c.Enum("DesignType", &TCodeConverter::DesignType, &TCodeConverter::SetDesignType,
       DesignTypeTypeInfo());
RTL_END_CLASS

TCodeConverter::TCodeConverter(vcl::TComponent* owner) : vcl::TComponent(owner) {
    // The client profile always: the design type from a resource is set only after this.
    {
        // The profile object lives only in this block, so it is released before the translator is
        // created.
        TOrvaneIniC ini;
        FSystemCodePage = ini.SystemCodePage;
        FUICodePage = ini.UICodePage;
        FDBCodePage = ini.DBCodePage;
        FUIConvertMode = ini.UIConvertMode;
        FDBConvertMode = ini.DBConvertMode;
    }
    // The translator is created with no owner only for a non-zero interface mode, and the
    // destructor frees it. Without it, every text conversion returns its input.
    if (FUIConvertMode != 0) FTranslator = vcl::Create<TTranslator>(nullptr);
}

TCodeConverter::~TCodeConverter() {
    vcl::FreeAndNil(FTranslator);
}

std::string TCodeConverter::Big5ToGb(std::string_view text) const {
    // Empty text or a missing translator returns a copy of the input.
    if (text.empty() || !FTranslator) return std::string(text);
    return FTranslator->BIG5toGB(text);
}

std::string TCodeConverter::GbToBig5(std::string_view text) const {
    if (text.empty() || !FTranslator) return std::string(text);
    return FTranslator->GBtoBIG5(text);
}

// Mode 0, 3 and any other value return the text as given.
std::string TCodeConverter::ConvertString(uint8_t mode, const std::string& text) const {
    if (mode == 1) return Big5ToGb(text);
    if (mode == 2) return GbToBig5(text);
    return text;
}

ole::Variant TCodeConverter::ConvertText(int kind, const ole::Variant& value) const {
    ole::Variant result = value;
    // Kind 0, a missing translator, or an Empty or Null variant return a copy of the input.
    if (kind == 0 || !FTranslator || value.IsEmpty() || value.IsNull()) return result;
    if (ole::VarIsArray(value)) {
        const int dims = ole::VarArrayDimCount(value);
        // In one dimension, nested arrays recurse with the same kind, while scalar elements are
        // replaced by converted text only for kinds 1 and 2; for other kinds they stay as copied.
        if (dims == 1) {
            for (int i = ole::VarArrayLowBound(value, 1); i <= ole::VarArrayHighBound(value, 1);
                 ++i) {
                const ole::Variant& e = value[i];
                if (ole::VarIsArray(e))
                    result[i] = ConvertText(kind, e);
                else if (kind == 1 || kind == 2)
                    result[i] = ConvertString(uint8_t(kind), ole::VarToStr(e));
            }
        } else if (dims == 2) {
            // In two dimensions, every element goes through ConvertText, so scalars become text
            // and nested arrays recurse. Arrays of three or more dimensions come back as copied.
            for (int i = ole::VarArrayLowBound(value, 1); i <= ole::VarArrayHighBound(value, 1);
                 ++i)
                for (int j = ole::VarArrayLowBound(value, 2); j <= ole::VarArrayHighBound(value, 2);
                     ++j)
                    result.At({i, j}) = ConvertText(kind, value.At({i, j}));
        }
        return result;
    }
    // A scalar is turned into its string first, so a number converted with kind 1 comes back as a
    // string variant; other kinds return the value as it was.
    if (kind == 1 || kind == 2) result = ConvertString(uint8_t(kind), ole::VarToStr(value));
    return result;
}

// Applies the interface mode as stored; unlike the reversed methods, an exception from the
// translator reaches the caller.
ole::Variant TCodeConverter::ToUIText(const ole::Variant& value) const {
    return ConvertText(FUIConvertMode, value);
}

// Applies the database mode as stored; ToDBText applies the reverse of the same mode.
ole::Variant TCodeConverter::FromDBText(const ole::Variant& value) const {
    return ConvertText(FDBConvertMode, value);
}

namespace {
// Swaps 1 and 2 and maps every other mode to 0, so mode 1 gives 2, mode 2 gives 1, and mode 3
// gives no conversion.
int Reverse(uint8_t mode) {
    return mode == 1 ? 2 : mode == 2 ? 1 : 0;
}
} // namespace

ole::Variant TCodeConverter::FromUIText(const ole::Variant& value) const {
    try {
        // A conversion that throws leaves the value as given instead of failing the caller.
        return ConvertText(Reverse(FUIConvertMode), value);
    } catch (const std::exception&) {
        return value;
    }
}

ole::Variant TCodeConverter::ToDBText(const ole::Variant& value) const {
    try {
        // Same fallback as FromUIText, here for values written to the database.
        return ConvertText(Reverse(FDBConvertMode), value);
    } catch (const std::exception&) {
        return value;
    }
}

void TCodeConverter::SetFontForMode(vcl::TFont* font, uint8_t mode) {
    // Does not depend on a translator, so fonts change even when texts cannot; a null font is
    // ignored.
    if (!font) return;
    font->SetName(ConverterFontName);
    font->SetCharset(mode == 2 || mode == 3 ? Big5CharsetNumber : GB2312CharsetNumber);
}

namespace {

// The TFont behind a published class property, or null when the property is missing, has no
// getter, is not of class kind, or holds something else.
vcl::TFont* FontProp(vcl::TComponent* c, std::string_view name) {
    const rtl::TPropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || !p->GetObj || p->PropType->Kind != rtl::TTypeKind::tkClass) return nullptr;
    rtl::TObject* o = p->GetObj(c);
    return o && o->InheritsFrom(vcl::TFont::StaticClassInfo()) ? static_cast<vcl::TFont*>(o)
                                                               : nullptr;
}

// The TStrings behind a published class property, with the same null cases as FontProp.
rtl::TStrings* StringsProp(vcl::TComponent* c, std::string_view name) {
    const rtl::TPropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || !p->GetObj || p->PropType->Kind != rtl::TTypeKind::tkClass) return nullptr;
    rtl::TObject* o = p->GetObj(c);
    return o && o->InheritsFrom(rtl::TStrings::StaticClassInfo()) ? static_cast<rtl::TStrings*>(o)
                                                                  : nullptr;
}

// Returns only a string property that can be both read and written, so callers use GetStr and
// SetStr without further checks.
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
    // Fonts are set first, in whatever mode ConvertForm passes: mode 3 gives the Big5 character
    // set while texts stay unchanged.
    for (const char* name : {"Font", "TitleFont"})
        SetFontForMode(FontProp(c, name), m);
    // Edits and combo boxes answer their Text as Caption: what is typed is data, not a caption.
    const bool textIsCaption = StrProp(c, "Text") != nullptr;
    // For a component with a writable Text, Caption is skipped and only the two hints convert.
    // Empty texts are never written back.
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
            // The selection is restored only when ItemIndex can be read and written, and only if
            // it changed. For example, index 2 before and -1 after the replacement sets 2 again.
            const bool keep = index && index->GetOrd && index->SetOrd;
            const int64_t selected = keep ? index->GetOrd(c) : -1;
            // The whole list converts as one text in one call, and a single SetText replaces all
            // of its lines.
            const std::string text = s->Text();
            if (!text.empty()) s->SetText(convert(text));
            if (keep && index->GetOrd(c) != selected) index->SetOrd(c, selected);
        }
    // Status bar panels convert one by one, empty texts included.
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
    // Without a translator or a form nothing changes, fonts included.
    if (!FTranslator || !form) return;
    const uint8_t m = FUIConvertMode;
    // With system code page 950, the form caption is always converted from simplified to
    // traditional, whatever the interface mode.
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
        // The registry is copied under the lock, so callbacks run without holding it and
        // registrations made during the walk cannot disturb the loop.
        std::lock_guard<std::mutex> g(RegistryLock());
        converters = ClassConverters();
    }
    // Components(i) lists the components the form owns; each gets the property pass before any
    // class entry.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        vcl::TComponent* c = form->Components(i);
        ConvertComponentProps(c, m);
        // Class entries run only in modes 1 and 2, and a deep-only entry also needs deep.
        if (m != 1 && m != 2) continue;
        for (const ClassConverterEntry& e : converters)
            if ((deep || !e.DeepOnly) && ClassChainHas(c, e.ClassName)) e.Fn(*this, *c, m);
    }
}

int TCodeConverter::MessageDialog(const std::string& text, vcl::TMsgDlgType type,
                                  vcl::TMsgDlgButtons buttons) {
    // An empty text shows no dialog and returns 0.
    if (text.empty()) return 0;
    std::string msg = text;
    if (FUICodePage == "936" || FSystemCodePage == "936") msg += "      ";
    vcl::TMessageForm* dlg = vcl::CreateMessageDialog(msg, type, buttons);
    int result = vcl::mrNone;
    // The dialog is freed on both paths; an exception raised while showing it is rethrown after
    // the free.
    try {
        vcl::TComponent* owner = Owner();
        // A minimized owning form is restored first, and its caption becomes the dialog's caption.
        if (owner && owner->InheritsFrom(vcl::TCustomForm::StaticClassInfo())) {
            auto* form = static_cast<vcl::TCustomForm*>(owner);
            if (form->WindowState() == vcl::TWindowState::wsMinimized)
                form->SetWindowState(vcl::TWindowState::wsNormal);
            dlg->SetCaption(form->Caption());
        }
        // The dialog font follows the interface mode, with the same character-set rule as the
        // forms.
        SetFontForMode(dlg->Font(), FUIConvertMode);
        result = dlg->Execute();
    } catch (...) {
        dlg->Free();
        throw;
    }
    dlg->Free();
    return result;
}
