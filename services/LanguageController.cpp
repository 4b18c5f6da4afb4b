/*
 * Applies a loaded language package to component trees. TLanguageController loads the .Lng file
 * into an XML document and wraps it in a shared TLangReader. ApplyTo hands a component to that
 * reader, which walks the component and everything it owns. For each component it looks up the
 * element named like it, and a reader from TReaderFactory passes each attribute to
 * ApplyLangAttribute. ApplyLangAttribute follows the dotted path through sub-objects, collection
 * items, list view columns and items, and tree nodes, then writes a string list line or a
 * published property. Edits to the exclude list reach the live reader through the list's OnChange.
 */
#include "services/LanguageController.h"

#include "services/CodeConverter.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/UpdateScope.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TreeView.h"
#include "platform/win/Paths.h"

#include <charconv>
#include <vector>

// ---- Support operations ---------------------------------------------------------------------

rtl::TObject* GetObjectProperty(const rtl::TObject* obj, std::string_view name) {
    // With a null object or an empty name, there is nothing to look up.
    if (!obj || name.empty()) return nullptr;
    const rtl::TPropInfo* p = rtl::GetPropInfo(obj, name);
    // Only a class-typed property with a getter yields an object, so a walk through an integer or
    // string property stops here.
    if (!p || !p->GetObj || p->PropType->Kind != rtl::TTypeKind::tkClass) return nullptr;
    return p->GetObj(obj);
}

namespace {

// Accepts only a whole non-negative decimal number. "3" gives 3, while "3a" fails the end check
// and "-1" fails the sign check.
bool ParseIndex(std::string_view s, int& n) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() && n >= 0;
}

// The highest line a package may add to a string list by padding it with empty lines.
constexpr int MaxPaddedLineIndex = 65535;

// Name and index of a segment "Items_3"; index -1 without "_" or without a number.
void SplitSegment(std::string_view seg, std::string& name, int& index) {
    // "Items_3" gives "Items" and 3, "Items" gives "Items" and -1, and "Items_x" gives "Items" and
    // -1.
    size_t u = seg.find('_');
    name = std::string(seg.substr(0, u));
    index = -1;
    // Resetting is needed because a failed parse such as "3a" may already have written 3 into
    // index.
    if (u != std::string_view::npos && !ParseIndex(seg.substr(u + 1), index)) index = -1;
}

bool SetPropertyByName(rtl::TObject* obj, std::string_view name, const std::string& value) {
    // Each dotted segment but the last selects a sub-object, so "Font.Color" leaves obj on Font
    // and name as "Color". A null met on the way stays null through GetObjectProperty and is
    // rejected below.
    size_t dot = name.find('.');
    while (dot != std::string_view::npos) {
        obj = GetObjectProperty(obj, name.substr(0, dot));
        name = name.substr(dot + 1);
        dot = name.find('.');
    }
    if (!obj) return false;
    const rtl::TPropInfo* p = rtl::GetPropInfo(obj, name);
    // A property that cannot be written counts as a failure, not an error.
    if (!p || p->ReadOnly()) return false;
    try {
        switch (p->PropType->Kind) {
        case rtl::TTypeKind::tkEnumeration:
        case rtl::TTypeKind::tkSet:
            rtl::SetPropText(obj, *p, rtl::Trim(value));
            break;
        case rtl::TTypeKind::tkInteger:
        case rtl::TTypeKind::tkInt64: {
            int64_t v = 0;
            // Integer properties with named constants, such as colours and cursors, first try the
            // name as an identifier and fall back to parsing the text.
            if (p->PropType->IdentToInt && p->PropType->IdentToInt(value, v))
                p->SetOrd(obj, v);
            else
                rtl::SetPropText(obj, *p, value);
            break;
        }
        case rtl::TTypeKind::tkClass:
        case rtl::TTypeKind::tkMethod:
            // Objects and event handlers cannot be given from package text.
            return false;
        default:
            rtl::SetPropText(obj, *p, value);
        }
    } catch (const std::exception&) {
        // Any conversion failure thrown while setting the value is turned into false, so the
        // attribute is just skipped.
        return false;
    }
    return true;
}

} // namespace

bool SetPropertyPath(rtl::TObject* obj, std::string_view path, const std::string& value) {
    return SetPropertyByName(obj, path, value);
}

void ApplyLangAttribute(vcl::TComponent* component, std::string_view path,
                        const std::string& value) {
    // Splits the path at every dot, so "Panels.Items_0.Text" gives "Panels", "Items_0", "Text". A
    // path without dots gives one segment.
    std::vector<std::string_view> segs;
    for (size_t start = 0;;) {
        size_t dot = path.find('.', start);
        segs.push_back(path.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    rtl::TObject* cur = component;
    std::string_view last = segs.back();
    // Walks every segment but the last. A segment without "_" is an object property, and if it is
    // missing the whole attribute is dropped.
    for (size_t i = 0; i + 1 < segs.size(); ++i) {
        std::string_view seg = segs[i];
        size_t u = seg.find('_');
        if (u == std::string_view::npos) {
            cur = GetObjectProperty(cur, seg);
            if (!cur) return;
            continue;
        }
        std::string_view name = seg.substr(0, u);
        int n = 0;
        // Only "Items_n" and "Columns_n" with a valid index keep walking. Any other underscored
        // segment becomes the assigned one, and the segments after it are ignored.
        if ((name != "Items" && name != "Columns") || !ParseIndex(seg.substr(u + 1), n)) {
            last = seg; // the walk ends here and this segment is the one assigned
            break;
        }
        // An index past the end of the collection, list or tree leaves cur where it is.
        if (cur->InheritsFrom(vcl::TCollection::StaticClassInfo())) {
            auto* coll = static_cast<vcl::TCollection*>(cur);
            if (n < coll->Count()) cur = coll->GetItem(n);
        } else if (cur->InheritsFrom(vcl::TCustomListView::StaticClassInfo())) {
            auto* lv = static_cast<vcl::TCustomListView*>(cur);
            if (name == "Columns" && n < lv->Columns()->Count())
                cur = lv->Columns()->Items(n);
            else if (name == "Items" && n < lv->Items()->Count())
                cur = lv->Items()->Item(n);
        } else if (cur->InheritsFrom(vcl::TCustomTreeView::StaticClassInfo())) {
            // On a tree view, "Items_n" counts nodes in the tree's own node list, not by parent.
            auto* nodes = static_cast<vcl::TCustomTreeView*>(cur)->Items();
            if (name == "Items" && n < nodes->Count()) cur = nodes->Item(n);
        }
    }
    std::string name;
    int index = -1;
    SplitSegment(last, name, index);
    if (cur == component && index >= 0) {
        cur = GetObjectProperty(cur, name);
        if (!cur) return;
    }
    if (cur->InheritsFrom(rtl::TStrings::StaticClassInfo())) {
        auto* s = static_cast<rtl::TStrings*>(cur);
        // A mistyped index in a package must not pad a list with millions of lines.
        if (index < 0 || (index >= s->Count() && index > MaxPaddedLineIndex)) return;
        rtl::TUpdateScope update(*s);
        while (s->Count() <= index)
            s->Add("");
        s->Put(index, value);
    } else if (cur->InheritsFrom(vcl::TListItem::StaticClassInfo()) && name == "Caption") {
        static_cast<vcl::TListItem*>(cur)->SetCaption(value);
    } else if (cur->InheritsFrom(vcl::TTreeNode::StaticClassInfo()) && name == "Text") {
        static_cast<vcl::TTreeNode*>(cur)->SetText(value);
    } else {
        SetPropertyByName(cur, name, value);
    }
}

// ---- Readers --------------------------------------------------------------------------------

void TComponentRead::ReadAttribute(const xml::Node& attribute) {
    // The attribute's name is the property path and its text is the value.
    ApplyLangAttribute(FComponent, attribute.NodeName(), attribute.Text());
}

void TComponentRead::ReadAttributes() {
    const int count = FNode.AttributeCount();
    for (int i = 0; i < count; ++i)
        ReadAttribute(FNode.Attribute(i));
}

// Records ItemIndex only if it can be both read and written. If replacing the lines moved the
// selection, say from 2 to -1, it is put back to 2 afterwards.
void TCustomComboBoxRead::ReadAttributes() {
    vcl::TComponent* c = Component();
    const rtl::TPropInfo* p = rtl::GetPropInfo(c, "ItemIndex");
    const bool keep = p && p->GetOrd && p->SetOrd;
    const int64_t index = keep ? p->GetOrd(c) : -1;
    TComponentRead::ReadAttributes();
    if (keep && p->GetOrd(c) != index) p->SetOrd(c, index);
}

std::unique_ptr<ILangRead> TReaderFactory::CreateReader(vcl::TComponent* component,
                                                        const xml::Node& node) {
    // The InfoPower class is matched by name and checked first, so it wins over the generic combo
    // box test.
    if (ClassChainHas(component, "TwwDBCustomComboBox"))
        return std::make_unique<TwwDBCustomComboBoxRead>(component, node);
    if (component->InheritsFrom(vcl::TCustomComboBox::StaticClassInfo()))
        return std::make_unique<TCustomComboBoxRead>(component, node);
    return std::make_unique<TComponentRead>(component, node);
}

TLangReader::TLangReader(xml::Document document, const rtl::TStrings& excludeControls,
                         TLoadComponentEvent beforeLoad, TLoadComponentEvent afterLoad)
    : FDocument(std::move(document)), FBeforeLoad(beforeLoad), FAfterLoad(afterLoad) {
    SetExcludeControls(excludeControls);
}

void TLangReader::SetExcludeControls(const rtl::TStrings& names) {
    FExcludeControls.Clear();
    for (int i = 0; i < names.Count(); ++i)
        FExcludeControls.Add(rtl::Trim(names[i]));
}

// Names match after trimming and without regard to case; the list is searched linearly.
bool TLangReader::Excluded(const std::string& name) const {
    const std::string n = rtl::Trim(name);
    for (int i = 0; i < FExcludeControls.Count(); ++i)
        if (rtl::SameText(FExcludeControls[i], n)) return true;
    return false;
}

void TLangReader::Read(vcl::TComponent* component, const xml::Node& node) {
    FBeforeLoad(component, node);
    TReaderFactory::CreateReader(component, node)->ReadAttributes();
    FAfterLoad(component, node);
}

void TLangReader::Apply(vcl::TComponent* component) {
    if (!component) return;
    // Forms and data modules also take the root element, before any element carrying their own
    // name.
    if (component->InheritsFrom(vcl::TCustomForm::StaticClassInfo()) ||
        ClassChainHas(component, "TDataModule"))
        if (xml::Node root = FDocument.DocumentElement()) Read(component, root);
    const std::string& name = component->Name();
    if (!name.empty() && !Excluded(name)) {
        xml::Node node;
        try {
            // Takes the first element with this name anywhere in the package, at any depth.
            node = FDocument.SelectSingleNode(rtl::Format("//%s", name.c_str()));
        } catch (const xml::EXmlError&) {
            // a name no path can select has no element
        }
        if (node) Read(component, node);
    }
    // Recurses through owned components. Each one is looked up by its own name, and the exclusion
    // only skips that component's element, not the components it owns.
    for (int i = 0; i < component->ComponentCount(); ++i)
        Apply(component->Components(i));
}

// ---- The controller -------------------------------------------------------------------------

namespace {
const rtl::TTypeInfo* LangDesignTypeInfo() {
    // Built on first use and shared by every later call.
    static const rtl::TTypeInfo* t = rtl::EnumTypeInfo("TDesignType", {"dtClient", "dtServer"});
    return t;
}
} // namespace

// Publishes the properties and events that form resources stream and the property lookup finds.
RTL_BEGIN_CLASS(TLanguageController, vcl::TComponent)
c.Bool("Active", &TLanguageController::Active, &TLanguageController::SetActive);
c.Str("LangPackageName", &TLanguageController::LangPackageName,
      &TLanguageController::SetLangPackageName);
c.Enum("DesignType", &TLanguageController::DesignType, &TLanguageController::SetDesignType,
       LangDesignTypeInfo());
c.Obj("ExcludeControls", &TLanguageController::ExcludeControls,
      &TLanguageController::SetExcludeControls);
c.Event("BeforeOpen", &TLanguageController::FBeforeOpen);
c.Event("AfterOpen", &TLanguageController::FAfterOpen);
c.Event("BeforeClose", &TLanguageController::FBeforeClose);
c.Event("AfterClose", &TLanguageController::FAfterClose);
c.Event("BeforeLoadComponent", &TLanguageController::FBeforeLoadComponent, "TLoadComponentEvent");
c.Event("AfterLoadComponent", &TLanguageController::FAfterLoadComponent, "TLoadComponentEvent");
RTL_END_CLASS

RTL_BEGIN_CLASS(TKtLangController, TLanguageController)
RTL_END_CLASS

TLanguageController::TLanguageController(vcl::TComponent* owner)
    : vcl::TComponent(owner), FExcludeControls(std::make_unique<rtl::TStringList>()) {
    // Pushes every change of the exclude list into the reader that is open at that time.
    FExcludeControls->SetOnChange(rtl::MethodOf<&TLanguageController::ExcludeChanged>(this));
}

TLanguageController::~TLanguageController() = default;

bool TLanguageController::Active() const {
    // Active has no flag of its own; it follows whether a document with a root element is held.
    return FDocument && FDocument.DocumentElement();
}

void TLanguageController::SetActive(bool value) {
    // While streaming, the value is only stored, and Loaded opens the package once all properties,
    // including the package name, are read.
    if (IsLoading()) {
        FStreamedActive = value;
        return;
    }
    if (value == Active()) return;
    if (value)
        Open();
    else
        Close();
}

void TLanguageController::Loaded() {
    vcl::TComponent::Loaded();
    // Only a streamed true acts; a streamed false leaves the controller closed.
    if (FStreamedActive) SetActive(true);
}

void TLanguageController::Open() {
    FBeforeOpen(this);
    // Clears the old package first, so a failed open leaves the controller inactive.
    FReader.reset();
    FDocument = xml::Document();
    // Only an empty file name is caught here; a missing file fails in Load with the parser's
    // reason.
    if (FPackageFileName.empty())
        throw LanguageControllerError(
            rtl::Format("Cannot Find File %s!", FPackageFileName.c_str()));
    xml::Document doc = xml::Document::Create();
    if (!doc.Load(FPackageFileName)) throw LanguageControllerError(doc.ParseError().Reason);
    // The document is kept only after it parsed, and the reader gets the exclude list and load
    // events current at this moment.
    FDocument = doc;
    FReader = std::make_shared<TLangReader>(FDocument, *FExcludeControls, FBeforeLoadComponent,
                                            FAfterLoadComponent);
    FAfterOpen(this);
}

void TLanguageController::Close() {
    FBeforeClose(this);
    FReader.reset();
    FDocument = xml::Document();
    FAfterClose(this);
}

void TLanguageController::SetLangPackageName(const std::string& value) {
    if (value == FLangPackageName) return;
    FLangPackageName = value;
    // The folder may be empty, so "Main" can give "<folder>Main.Lng" or just "Main.Lng". A new
    // file closes the controller but does not reopen it.
    const std::string file = LangFolder(FDesignType) + value + ".Lng";
    if (file != FPackageFileName) {
        FPackageFileName = file;
        SetActive(false);
    }
}

void TLanguageController::SetExcludeControls(rtl::TStrings* value) {
    // A null list is ignored. Assign copies the names and fires OnChange, which updates an open
    // reader.
    if (value) FExcludeControls->Assign(*value);
}

void TLanguageController::ExcludeChanged(rtl::TObject*) {
    if (FReader) FReader->SetExcludeControls(*FExcludeControls);
}

void TLanguageController::ApplyTo(vcl::TComponent* component) {
    if (!Active() || !FReader) throw LanguageControllerError("No active LanguageController!");
    // A handler or a property set on the way may close the controller: the package being
    // applied stays until the end.
    const std::shared_ptr<TLangReader> reader = FReader;
    reader->Apply(component);
}
