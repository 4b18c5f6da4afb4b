/*
 * Reads text form resources onto a root component. A process-wide store, guarded by a mutex, maps
 * lower-cased class names to registered resource text. ReadFormResource applies one text, while
 * InitInheritedComponent applies every registered resource of the root's class chain, starting
 * from the most basic class. A Reader applies one parsed tree: it sets properties through runtime
 * type info, creates or finds child components, and resolves component references only after the
 * whole tree is read. Each component it touches enters loading state once and is listed; on
 * success all of them end loading together, and on any exception all are aborted and the exception
 * is rethrown.
 */
#include "platform/vcl/FormReader.h"

#include "platform/vcl/Collections.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/FormParser.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/UpdateScope.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace vcl {

namespace {

// Name is used only to label errors; Text is what gets parsed.
struct Resource {
    std::string Name;
    std::string Text;
};

// Keys are lower-cased on both insert and lookup, so class names match without regard to case.
struct ResourceStore {
    std::mutex Lock;
    std::map<std::string, Resource> ByClass; // lower-case class name
};

// The store is allocated once and never deleted, so it stays usable even while other statics are
// being destroyed.
ResourceStore& Resources() {
    static ResourceStore* store = new ResourceStore;
    return *store;
}

// A class-typed property whose value names a component. It is kept with its position and set in
// ResolveFixups, so a reference may name a component declared later in the same resource.
struct Fixup {
    TObject* Target;
    const rtl::TPropInfo* Prop;
    std::string Name;
    int Line, Column;
};

// One Reader applies one resource. FLoaded belongs to the caller and may be shared by several
// Readers, so a component that more than one resource touches is tracked only once.
class Reader {
public:
    Reader(TComponent* root, std::string resource, std::vector<TComponent*>& loaded)
        : FRoot(root), FRes(std::move(resource)), FLoaded(loaded) {}

    // The resource's class may be the root's own class or any ancestor of it, which lets a base
    // class's resource be applied to a derived root. Fixups are resolved at the end of each
    // resource, so a reference can name only components that exist by then.
    void ReadRoot(const TFormNode& node) {
        if (!ClassChainHas(FRoot->ClassInfo(), node.ClassName))
            Fail(node.Line, node.Column,
                 "the resource is for " + node.ClassName + ", not for " + FRoot->ClassName());
        // The most derived resource names the form.
        if (!node.Name.empty())
            Guard(node.Line, node.Column, node.Name, [&] { FRoot->SetName(node.Name); });
        // The root enters loading before any of its properties are set.
        Track(FRoot);
        ReadBody(node, FRoot);
        ResolveFixups();
    }

private:
    [[noreturn]] void Fail(int line, int column, const std::string& detail) const {
        throw EFormParseError(FRes, line, column, detail);
    }

    // Wraps failures from setters and factories as EFormParseError at the given position. An
    // EFormParseError already thrown passes through unchanged, so an inner, more precise position
    // is not replaced by an outer one.
    template <class F> void Guard(int line, int column, const std::string& what, F&& f) {
        try {
            f();
        } catch (const EFormParseError&) {
            throw;
        } catch (const std::exception& e) {
            Fail(line, column, "error reading " + what + ": " + e.what());
        }
    }

    // Walks the Parent links, comparing names without regard to case.
    static bool ClassChainHas(const TClassInfo* cls, std::string_view name) {
        for (const TClassInfo* c = cls; c; c = c->Parent)
            if (rtl::SameText(c->Name, name)) return true;
        return false;
    }

    // Linear search, so BeginLoading runs once per component even when several resources in the
    // chain name it.
    void Track(TComponent* c) {
        if (std::find(FLoaded.begin(), FLoaded.end(), c) == FLoaded.end()) {
            c->BeginLoading();
            FLoaded.push_back(c);
        }
    }

    // Properties come before children, so a child is created only after its parent's properties
    // are set.
    void ReadBody(const TFormNode& node, TComponent* comp) {
        for (const TFormProperty& p : node.Properties)
            ReadProperty(comp, p);
        for (const TFormNode& child : node.Children)
            ReadChild(child, comp);
    }

    // A block that is not an Object block reuses an existing component of the root, found by name,
    // and must match its class chain. An Object block creates a new component owned by the root.
    void ReadChild(const TFormNode& node, TComponent* parent) {
        TComponent* comp = nullptr;
        if (node.Kind != TFormNodeKind::Object) {
            comp = FRoot->FindComponent(node.Name);
            if (!comp) Fail(node.Line, node.Column, "ancestor for '" + node.Name + "' not found");
            if (!ClassChainHas(comp->ClassInfo(), node.ClassName))
                Fail(node.Line, node.Column,
                     "'" + node.Name + "' is a " + comp->ClassName() + ", not a " + node.ClassName);
            Track(comp);
        } else {
            const TClassInfo* cls = rtl::GetClass(node.ClassName);
            if (!cls)
                Fail(node.Line, node.Column,
                     "class " + node.ClassName + " not found (component " +
                         (node.Name.empty() ? std::string("without a name") : node.Name) + ")");
            // Needs a factory and a TComponent descendant; abstract or non-component classes fail
            // here.
            if (!cls->Create || !cls->InheritsFrom(&TComponent::StaticClassInfo()))
                Fail(node.Line, node.Column, "class " + node.ClassName + " cannot be created");
            // Duplicate names are rejected before anything is created. Unnamed components are
            // allowed any number of times.
            if (!node.Name.empty() && FRoot->FindComponent(node.Name))
                Fail(node.Line, node.Column, "a component named " + node.Name + " already exists");
            // A component's own failure to come into being is its error, not the resource's:
            // it reaches the form's creator as raised ("Load Library ... Error!").
            comp = CreateComponent(*cls, FRoot);
            // Tracked straight after creation, so that if SetName, field binding or parenting then
            // fails, the new component is still aborted by the caller.
            Track(comp);
            Guard(node.Line, node.Column, node.Name, [&] { comp->SetName(node.Name); });
            // Binding happens after the name is set and before the component is parented.
            BindField(node, comp);
            // The parent is the component of the enclosing block, while the owner is always the
            // root.
            Guard(node.Line, node.Column, node.Name, [&] { comp->SetParentComponent(parent); });
        }
        // Both kinds of block read their body, so a reused component can have properties
        // overridden and children added.
        ReadBody(node, comp);
    }

    // Binding is done only for named components that the root's class info reports as a field.
    // Others are created without a field, but a type mismatch is an error.
    void BindField(const TFormNode& node, TComponent* comp) {
        if (node.Name.empty()) return;
        const rtl::TFieldInfo* f = FRoot->ClassInfo()->FindField(node.Name);
        if (!f) return;
        const TClassInfo& want = f->FieldClass();
        if (!comp->InheritsFrom(want))
            Fail(node.Line, node.Column,
                 "field " + node.Name + " is a " + want.Name + ", the resource makes a " +
                     comp->ClassName());
        f->Set(FRoot, comp);
    }

    // A dotted name walks object properties before setting the last part. For example,
    // "Font.Style" gets the Font object from obj, then sets Style on it. Every step on the way
    // must have a getter and yield a non-null object.
    void ReadProperty(TObject* obj, const TFormProperty& p) {
        std::vector<std::string> path = rtl::SplitString(p.Name, ".");
        TObject* target = obj;
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const rtl::TPropInfo* sub = rtl::GetPropInfo(target, path[i]);
            if (!sub || !sub->GetObj)
                Fail(p.Line, p.Column, "unknown property '" + p.Name + "' of " + obj->ClassName());
            target = sub->GetObj(target);
            if (!target)
                Fail(p.Line, p.Column,
                     "property '" + path[i] + "' of " + obj->ClassName() + " is nil");
        }
        const std::string& last = path.back();
        // The form "Items.Strings = (...)" replaces the whole string list.
        if (target->InheritsFrom(TStrings::StaticClassInfo()) && rtl::SameText(last, "Strings")) {
            ReadStrings(static_cast<TStrings*>(target), p);
            return;
        }
        // Binary data is first offered to the object itself. If ReadBinaryProperty answers false,
        // the ordinary property lookup below still runs.
        if (p.Value.Kind == TFormValueKind::Binary &&
            target->InheritsFrom(TPersistent::StaticClassInfo())) {
            bool read = false;
            Guard(p.Line, p.Column, p.Name, [&] {
                read = static_cast<TPersistent*>(target)->ReadBinaryProperty(last, p.Value.Bytes);
            });
            if (read) return;
        }
        const rtl::TPropInfo* prop = rtl::GetPropInfo(target, last);
        if (!prop)
            Fail(p.Line, p.Column, "unknown property '" + p.Name + "' of " + obj->ClassName());
        if (p.Value.Kind == TFormValueKind::Collection) {
            ReadCollection(target, *prop, p);
            return;
        }
        Guard(p.Line, p.Column, p.Name, [&] { SetValue(target, *prop, p); });
    }

    // The list is cleared, then refilled inside an update scope. A non-string item fails at that
    // item's own position, and the items added before it stay in the list.
    void ReadStrings(TStrings* list, const TFormProperty& p) {
        if (p.Value.Kind != TFormValueKind::List)
            Fail(p.Line, p.Column, "a list of strings expected for " + p.Name);
        rtl::TUpdateScope update(*list);
        list->Clear();
        for (const TFormValue& v : p.Value.Items) {
            if (v.Kind != TFormValueKind::String)
                Fail(v.Line, v.Column, "a string expected in " + p.Name);
            list->Add(v.Text);
        }
    }

    // "Columns = < item ... end >": the collection is emptied and refilled, each item's
    // properties read as those of a component.
    void ReadCollection(TObject* target, const rtl::TPropInfo& prop, const TFormProperty& p) {
        // The property must give an object that is a TCollection; a property without a getter
        // counts as not a collection.
        TObject* obj = prop.GetObj ? prop.GetObj(target) : nullptr;
        if (!obj || !obj->InheritsFrom(TCollection::StaticClassInfo()))
            Fail(p.Line, p.Column, "property '" + p.Name + "' is not a collection");
        auto* coll = static_cast<TCollection*>(obj);
        rtl::TUpdateScope update(*coll);
        Guard(p.Line, p.Column, p.Name, [&] { coll->Clear(); });
        for (const TFormCollectionItem& entry : p.Value.Collection) {
            TCollectionItem* item = nullptr;
            // Items are read with ReadProperty, so dotted paths, string lists and nested
            // collections work inside them too.
            Guard(entry.Line, entry.Column, p.Name, [&] { item = coll->Add(); });
            for (const TFormProperty& ip : entry.Properties)
                ReadProperty(item, ip);
        }
    }

    // Reports the error at the value's position, not at the property name.
    [[noreturn]] void Invalid(const TFormProperty& p, const rtl::TPropInfo& prop) const {
        Fail(p.Value.Line, p.Value.Column,
             "invalid value for property '" + p.Name + "' of type " + prop.PropType->Name);
    }

    // A read-only property is rejected before its value is looked at.
    void SetValue(TObject* target, const rtl::TPropInfo& prop, const TFormProperty& p) {
        const TFormValue& v = p.Value;
        const rtl::TTypeInfo* t = prop.PropType;
        if (prop.ReadOnly()) Fail(p.Line, p.Column, "property '" + p.Name + "' is read-only");
        switch (t->Kind) {
        case rtl::TTypeKind::tkInteger:
        case rtl::TTypeKind::tkInt64: {
            // Accepts an integer literal, or an identifier that the type's IdentToInt maps to a
            // number. Either way the result must lie within the type's MinValue…MaxValue range.
            int64_t n;
            if (v.Kind == TFormValueKind::Integer)
                n = v.Integer;
            else if (v.Kind == TFormValueKind::Identifier && t->IdentToInt &&
                     t->IdentToInt(v.Text, n)) {
            } else
                Invalid(p, prop);
            if (n < t->MinValue || n > t->MaxValue) Invalid(p, prop);
            prop.SetOrd(target, n);
            return;
        }
        // A one-character string or a code in the range 0…255.
        case rtl::TTypeKind::tkChar:
            if (v.Kind == TFormValueKind::String && v.Text.size() == 1)
                prop.SetOrd(target, static_cast<unsigned char>(v.Text[0]));
            else if (v.Kind == TFormValueKind::Integer && v.Integer >= 0 && v.Integer <= 255)
                prop.SetOrd(target, v.Integer);
            else
                Invalid(p, prop);
            return;
        // Only identifiers are accepted. EnumValue gives a negative result for an unknown name,
        // which is rejected.
        case rtl::TTypeKind::tkEnumeration: {
            int e = v.Kind == TFormValueKind::Identifier ? t->EnumValue(v.Text) : -1;
            if (e < 0) Invalid(p, prop);
            prop.SetOrd(target, e);
            return;
        }
        // Each element sets the bit at its ordinal, so elements with ordinals 0 and 2 give 5.
        // Ordinals of 64 or more cannot fit in the 64-bit value and are rejected.
        case rtl::TTypeKind::tkSet: {
            if (v.Kind != TFormValueKind::Set) Invalid(p, prop);
            uint64_t bits = 0;
            for (const TFormValue& item : v.Items) {
                int e = item.Kind == TFormValueKind::Identifier ? t->EnumValue(item.Text) : -1;
                if (e < 0 || e >= 64)
                    Fail(item.Line, item.Column,
                         "'" + item.Text + "' is not an element of " + t->Name);
                bits |= uint64_t(1) << e;
            }
            prop.SetOrd(target, int64_t(bits));
            return;
        }
        // Integer literals are accepted for float properties too.
        case rtl::TTypeKind::tkFloat:
            if (v.Kind == TFormValueKind::Float)
                prop.SetFloat(target, v.Float);
            else if (v.Kind == TFormValueKind::Integer)
                prop.SetFloat(target, double(v.Integer));
            else
                Invalid(p, prop);
            return;
        case rtl::TTypeKind::tkString:
            if (v.Kind != TFormValueKind::String) Invalid(p, prop);
            prop.SetStr(target, v.Text);
            return;
        // The handler must be a method of the root's class with the event type's signature. It is
        // bound with the root as its object.
        case rtl::TTypeKind::tkMethod: {
            if (v.Kind != TFormValueKind::Identifier) Invalid(p, prop);
            const rtl::TMethodEntry* m = FRoot->ClassInfo()->FindMethod(v.Text);
            if (!m)
                Fail(v.Line, v.Column,
                     "method '" + v.Text + "' not found in " + FRoot->ClassName());
            if (m->Signature != t->Signature)
                Fail(v.Line, v.Column,
                     "method '" + v.Text + "' does not fit event " + p.Name + " (" + t->Name + ")");
            prop.SetMethod(target, TMethod{m->Code, FRoot});
            return;
        }
        // Only a name is accepted, and it is held as a fixup. Any other value kind falls through
        // to Invalid.
        case rtl::TTypeKind::tkClass:
            if (v.Kind == TFormValueKind::Identifier) {
                FFixups.push_back(Fixup{target, &prop, v.Text, v.Line, v.Column});
                return;
            }
            Invalid(p, prop);
        default:
            Invalid(p, prop);
        }
    }

    // Accepts a plain name or one qualified by the root's name; any other qualifier gives null.
    // With root Form1, "Form1.Button1" is looked up as "Button1", "Other.Button1" is unresolved,
    // and "Form1" on its own yields the root itself.
    TComponent* FindReference(const std::string& name) const {
        std::string n = name;
        size_t dot = n.find('.');
        if (dot != std::string::npos) {
            if (!rtl::SameText(n.substr(0, dot), FRoot->Name())) return nullptr;
            n = n.substr(dot + 1);
        }
        if (rtl::SameText(n, FRoot->Name())) return FRoot;
        return FRoot->FindComponent(n);
    }

    // Fixups are set in the order they were read. When the property type gives no class, any
    // component is accepted.
    void ResolveFixups() {
        for (const Fixup& f : FFixups) {
            TComponent* c = FindReference(f.Name);
            if (!c) Fail(f.Line, f.Column, "unresolved reference to '" + f.Name + "'");
            const TClassInfo* want = f.Prop->PropType->ClassType();
            if (want && !c->InheritsFrom(*want))
                Fail(f.Line, f.Column,
                     "'" + f.Name + "' is a " + c->ClassName() + ", not a " + want->Name);
            Guard(f.Line, f.Column, f.Prop->Name, [&] { f.Prop->SetObj(f.Target, c); });
        }
    }

    TComponent* FRoot;
    std::string FRes;
    // Refers to the caller's vector, which outlives this Reader.
    std::vector<TComponent*>& FLoaded;
    std::vector<Fixup> FFixups;
};

// A resource of the class chain, where its root object stands (for errors naming it).
struct ChainResource {
    // Line and Column are filled in only once the resource has been parsed.
    const TClassInfo* Class;
    Resource Res;
    int Line = 0, Column = 0;
};

// Every published field of root's class chain holds a component once its resources are read:
// one left empty means the resource of the class declaring it lacks the component, or that
// class has no resource at all.
void CheckFieldsFilled(TComponent* root, const std::vector<ChainResource>& resources) {
    for (const TClassInfo* c = root->ClassInfo(); c; c = c->Parent) {
        for (const rtl::TFieldInfo& f : c->Fields) {
            // A field that already holds a component is fine; the first empty field stops the
            // check with an error.
            if (f.Get(root)) continue;
            // The error names the resource of the class that declares the field, or, if that class
            // has none, the class itself.
            auto r = std::find_if(resources.begin(), resources.end(),
                                  [&](const ChainResource& x) { return x.Class == c; });
            const std::string what = "published field " + f.Name + " (" + f.FieldClass().Name +
                                     ") of " + c->Name + " was not created: ";
            if (r == resources.end())
                throw EFormParseError(c->Name, 0, 0, what + c->Name + " has no form resource");
            throw EFormParseError(r->Res.Name, r->Line, r->Column,
                                  what + "the resource has no component " + f.Name);
        }
    }
}

// Components end loading in the order they were tracked: the root first, then the others in
// reading order.
void EndLoadingAll(std::vector<TComponent*>& loaded) {
    for (TComponent* c : loaded)
        c->EndLoading();
}

} // namespace

void RegisterFormResource(std::string_view className, std::string_view resourceName,
                          std::string_view text) {
    ResourceStore& s = Resources();
    std::lock_guard<std::mutex> g(s.Lock);
    // Assigning to the map replaces any earlier registration under the same key.
    s.ByClass[rtl::LowerCase(className)] = Resource{std::string(resourceName), std::string(text)};
}

bool HasFormResource(std::string_view className) {
    ResourceStore& s = Resources();
    std::lock_guard<std::mutex> g(s.Lock);
    return s.ByClass.count(rtl::LowerCase(className)) != 0;
}

// Parse errors are thrown before any component enters loading, so there is nothing to abort in
// that case.
void ReadFormResource(TComponent* root, std::string_view text, std::string_view resourceName) {
    TFormNode tree = ParseFormText(text, resourceName);
    std::vector<TComponent*> loaded;
    try {
        Reader(root, std::string(resourceName), loaded).ReadRoot(tree);
    } catch (...) {
        for (TComponent* c : loaded)
            c->AbortLoading();
        throw;
    }
    // Runs outside the try block, so an exception from EndLoading does not lead to AbortLoading.
    EndLoadingAll(loaded);
}

// Collects the class chain from the root's own class up to the most basic one.
bool InitInheritedComponent(TComponent* root) {
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = root->ClassInfo(); c; c = c->Parent)
        chain.push_back(c);
    std::vector<ChainResource> resources;
    {
        ResourceStore& s = Resources();
        std::lock_guard<std::mutex> g(s.Lock);
        // Walks the chain backwards so the most basic class comes first, skipping classes without
        // a resource. Copies are taken under the lock, so parsing and reading run without holding
        // it.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            auto r = s.ByClass.find(rtl::LowerCase((*it)->Name));
            if (r != s.ByClass.end()) resources.push_back({*it, r->second});
        }
    }
    // Loaded runs once, after the last resource, as the VCL's global loading does.
    std::vector<TComponent*> loaded;
    try {
        // Each resource gets its own Reader and fixups, but all of them share one loaded list, so
        // EndLoading happens only once, after the last resource.
        for (ChainResource& r : resources) {
            TFormNode tree = ParseFormText(r.Res.Text, r.Res.Name);
            r.Line = tree.Line;
            r.Column = tree.Column;
            Reader(root, r.Res.Name, loaded).ReadRoot(tree);
        }
        // Runs only after every resource is applied, since a derived resource may create
        // components for fields declared by a base class.
        CheckFieldsFilled(root, resources);
    } catch (...) {
        for (TComponent* c : loaded)
            c->AbortLoading();
        throw;
    }
    EndLoadingAll(loaded);
    return !resources.empty();
}

} // namespace vcl
