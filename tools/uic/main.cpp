// orvane-uic: what the build makes of a form file, as Qt's uic makes a class from a .ui file.
//
//   orvane-uic index --root <source dir> --list <file naming one header a line> --out <index>
//       indexes the classes the headers declare with RTL_DECLARE_CLASS.
//   orvane-uic form --index <index> --class <TfrmX> --header <the class's header, as included>
//                   --dfm <form file> --out-header <file> --out-source <file>
//       writes the header declaring the components the file creates ("object" blocks) and the
//       source registering them, the handlers the file names and the form file itself.
//
// Outputs are rewritten only when they change, so that an unchanged result rebuilds nothing.
// Errors read "<file>:<line>:<column>: error: <what>", as a compiler's do.
#include "tools/uic/HeaderIndex.h"

#include "platform/vcl/FormParser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fault in the input, at a place in a file.
struct Failure : std::runtime_error {
    Failure(std::string file, int line, int column, const std::string& what)
        : std::runtime_error(what), File(std::move(file)), Line(line), Column(column) {}
    std::string File;
    int Line, Column;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure(path, 0, 0, "cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteIfChanged(const std::string& path, const std::string& text) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        if (s.str() == text) return;
    }
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) throw Failure(path, 0, 0, "cannot be written");
    }
    fs::rename(tmp, path);
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Names Delphi accepts for components and methods that C++ reserves.
bool IsKeyword(const std::string& s) {
    static const std::set<std::string> words = [] {
        std::istringstream in(
            "alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t "
            "char16_t char32_t class compl concept const consteval constexpr constinit "
            "const_cast continue co_await co_return co_yield decltype default delete do double "
            "dynamic_cast else enum explicit export extern false float for friend goto if inline "
            "int long mutable namespace new noexcept not not_eq nullptr operator or or_eq "
            "private protected public register reinterpret_cast requires return short signed "
            "sizeof static static_assert static_cast struct switch template this thread_local "
            "throw true try typedef typeid typename union unsigned using virtual void volatile "
            "wchar_t while xor xor_eq ");
        return std::set<std::string>(std::istream_iterator<std::string>(in),
                                     std::istream_iterator<std::string>());
    }();
    return words.count(s) != 0;
}

// A C++ string literal holding the bytes exactly: printable ASCII as is, the rest as octal
// escapes (three digits, so that no following digit joins them), in lines of moderate length.
std::string Literal(const std::string& bytes) {
    std::string out = "\"";
    size_t width = 0;
    for (unsigned char c : bytes) {
        char buf[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            width += 2;
        } else if (c == '\n') {
            out += "\\n";
            width += 2;
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
            ++width;
        } else {
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
            width += 4;
        }
        if (c == '\n' || width >= 96) {
            out += "\"\n    \"";
            width = 0;
        }
    }
    return out + "\"";
}

std::string Quoted(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Component {
    std::string Name, Class;
    int Line, Column;
    const uic::TClassEntry* Type = nullptr;
};

// A method bound to an event: "OnClick = btnOkClick" of a component (or of the form).
struct Handler {
    std::string Name;
    int Line, Column;
    std::string Event;                       // "OnClick"
    const uic::TClassEntry* Owner = nullptr; // the class holding the event, when known
};

class FormFile {
public:
    FormFile(std::string path, const std::vector<uic::TClassEntry>& index)
        : FPath(std::move(path)), FIndex(index) {}

    void Read(const std::string& className) {
        const std::string text = ReadFile(FPath);
        try {
            FRoot = vcl::ParseFormText(text, FPath);
        } catch (const vcl::EFormParseError& e) {
            // The message starts with the place, which the failure names in its own way.
            std::string what = e.what();
            const size_t at = what.find("): ");
            throw Failure(FPath, e.Line, e.Column,
                          at == std::string::npos ? what : what.substr(at + 3));
        }
        FText = text;
        if (Lower(FRoot.ClassName) != Lower(className))
            Fail(FRoot.Line, FRoot.Column,
                 "the form file is for " + FRoot.ClassName + ", not for " + className);
        FForm = Find(className, FRoot.Line, FRoot.Column);
        Walk(FRoot, true);
    }

    const std::string& Path() const { return FPath; }
    const std::string& Text() const { return FText; }
    const uic::TClassEntry& Form() const { return *FForm; }
    const std::vector<Component>& Components() const { return FComponents; }
    const std::vector<Handler>& Handlers() const { return FHandlers; }

private:
    [[noreturn]] void Fail(int line, int column, const std::string& what) const {
        throw Failure(FPath, line, column, what);
    }

    // Null for a class the tree does not declare, or declares twice.
    const uic::TClassEntry* FindKnown(const std::string& name) const {
        const uic::TClassEntry* found = nullptr;
        for (const uic::TClassEntry& e : FIndex) {
            if (Lower(e.Name) != Lower(name)) continue;
            if (found && found->Qualified != e.Qualified) return nullptr;
            found = &e;
        }
        return found;
    }

    const uic::TClassEntry* Find(const std::string& name, int line, int column) const {
        std::vector<const uic::TClassEntry*> hits;
        for (const uic::TClassEntry& e : FIndex)
            if (Lower(e.Name) == Lower(name)) hits.push_back(&e);
        if (hits.empty())
            Fail(line, column,
                 "class " + name + " is declared with RTL_DECLARE_CLASS in no header of the tree");
        for (const uic::TClassEntry* e : hits)
            if (e->Qualified != hits.front()->Qualified)
                Fail(line, column,
                     "class " + name + " is ambiguous: " + hits.front()->Qualified + " (" +
                         hits.front()->Header + ") or " + e->Qualified + " (" + e->Header + ")");
        return hits.front();
    }

    void Walk(const vcl::TFormNode& node, bool root) {
        // "inherited" and "inline" blocks change components an ancestor declares.
        if (!root && node.Kind == vcl::TFormNodeKind::Object && !node.Name.empty()) {
            if (!IsIdentifier(node.Name))
                Fail(node.Line, node.Column, "'" + node.Name + "' is not a valid component name");
            if (IsKeyword(node.Name))
                Fail(node.Line, node.Column,
                     "component name '" + node.Name + "' is reserved in C++; rename it");
            for (const Component& c : FComponents)
                if (Lower(c.Name) == Lower(node.Name))
                    Fail(node.Line, node.Column,
                         "a component named " + node.Name + " already exists (line " +
                             std::to_string(c.Line) + ")");
            Component c{node.Name, node.ClassName, node.Line, node.Column};
            c.Type = Find(node.ClassName, node.Line, node.Column);
            FComponents.push_back(c);
        }
        const uic::TClassEntry* owner = root ? FForm : FindKnown(node.ClassName);
        for (const vcl::TFormProperty& p : node.Properties)
            Events(p, owner);
        for (const vcl::TFormNode& child : node.Children)
            Walk(child, false);
    }

    // An event is a property named On<Upper>... whose value is an identifier: the name of a
    // published method of the form.
    void Events(const vcl::TFormProperty& p, const uic::TClassEntry* owner) {
        if (p.Value.Kind == vcl::TFormValueKind::Collection) {
            for (const vcl::TFormCollectionItem& item : p.Value.Collection)
                for (const vcl::TFormProperty& ip : item.Properties)
                    Events(ip, nullptr);
            return;
        }
        const size_t dot = p.Name.rfind('.');
        const std::string last = dot == std::string::npos ? p.Name : p.Name.substr(dot + 1);
        if (last.size() < 3 || last.compare(0, 2, "On") != 0 ||
            !std::isupper(static_cast<unsigned char>(last[2])) ||
            p.Value.Kind != vcl::TFormValueKind::Identifier)
            return;
        const vcl::TFormValue& v = p.Value;
        // "OnTop = True" is a Boolean, not a method named True.
        const std::string word = Lower(v.Text);
        if (word == "true" || word == "false" || word == "nil") return;
        if (!IsIdentifier(v.Text) || IsKeyword(v.Text))
            Fail(v.Line, v.Column,
                 "handler '" + v.Text + "' of " + p.Name + " is not a method name of the form");
        // An event of a sub-object ("Font.OnChange") belongs to a class the file does not name.
        FHandlers.push_back(
            {v.Text, v.Line, v.Column, last, dot == std::string::npos ? owner : nullptr});
    }

    std::string FPath;
    std::string FText;
    const std::vector<uic::TClassEntry>& FIndex;
    vcl::TFormNode FRoot;
    const uic::TClassEntry* FForm = nullptr;
    std::vector<Component> FComponents;
    std::vector<Handler> FHandlers;
};

std::string NamespaceOf(const std::string& qualified) {
    size_t p = qualified.rfind("::");
    return p == std::string::npos ? std::string() : qualified.substr(0, p);
}

std::string GenerateHeader(const FormFile& f) {
    const std::string cls = f.Form().Name;
    std::ostringstream h;
    h << "// Generated by orvane-uic from " << f.Path() << "; do not edit.\n"
      << "#pragma once\n\n"
      << "namespace rtl {\ntemplate <class C> class TClassBuilder;\n} // namespace rtl\n";
    std::map<std::string, std::set<std::string>> byNamespace;
    for (const Component& c : f.Components())
        byNamespace[NamespaceOf(c.Type->Qualified)].insert(c.Type->Name);
    for (const auto& [ns, names] : byNamespace) {
        if (!ns.empty()) h << "namespace " << ns << " {\n";
        for (const std::string& n : names)
            h << "class " << n << ";\n";
        if (!ns.empty()) h << "} // namespace " << ns << "\n";
    }
    h << "\n#ifndef ORVANE_FORM_COMPONENTS\n"
      << "// In a form class's body: the components its form file creates, as published fields.\n"
      << "#define ORVANE_FORM_COMPONENTS(Class) ORVANE_FORM_COMPONENTS_##Class\n"
      << "#endif\n\n"
      << "#define ORVANE_FORM_COMPONENTS_" << cls << " \\\n"
      << "public: \\\n";
    for (const Component& c : f.Components())
        h << "    ::" << c.Type->Qualified << "* " << c.Name << " = nullptr; \\\n";
    h << "\\\n"
      << "private: \\\n"
      << "    friend struct " << cls << "_Published;\n";
    return h.str();
}

std::string GenerateSource(const FormFile& f, const std::string& header,
                           const std::string& outSource) {
    const std::string cls = f.Form().Name;
    const std::string ns = NamespaceOf(f.Form().Qualified);
    std::set<std::string> includes;
    for (const Component& c : f.Components())
        if (c.Type->Header != header) includes.insert(c.Type->Header);

    std::ostringstream s;
    int line = 1; // of the generated file, for putting #line back
    auto put = [&](const std::string& text) {
        s << text;
        line += int(std::count(text.begin(), text.end(), '\n'));
    };
    put("// Generated by orvane-uic from " + f.Path() + "; do not edit.\n");
    put("#include \"" + header + "\"\n\n");
    for (const std::string& i : includes)
        put("#include \"" + i + "\"\n");
    put("\n#include \"platform/rtl/ClassBuilder.h\"\n"
        "#include \"platform/vcl/FormReader.h\"\n\n"
        "#include <string_view>\n"
        "#include <type_traits>\n"
        "#include <utility>\n\n");
    // A handler must fit its event; where the component's class answers the event from its
    // getter <event>() (the platform's convention), the compiler checks it (the others are
    // checked when the form is read).
    std::set<std::string> events;
    for (const Handler& h : f.Handlers())
        if (h.Owner) events.insert(h.Event);
    if (!events.empty()) {
        put("namespace {\n\n");
        const std::string fits = R"(template <class T, auto Handler> constexpr bool Fits$() {
    if constexpr (requires(const T& o) { o.$(); })
        return std::is_same_v<std::remove_cvref_t<decltype(std::declval<const T&>().$())>,
                              typename rtl::TMethodThunk<Handler>::Event>;
    else
        return true;
}

)";
        for (const std::string& e : events) {
            std::string text;
            for (char ch : fits)
                text += ch == '$' ? e : std::string(1, ch);
            put(text);
        }
        put("} // namespace\n\n");
    }
    if (!ns.empty()) put("namespace " + ns + " {\n\n");
    put("struct " + cls + "_Published {\n");
    put("    // Members a class publishes beyond its form file (properties, handlers bound by\n"
        "    // code): its own static DeclarePublished(rtl::TClassBuilder<Class>&), if it has "
        "one.\n"
        "    template <class C> static void Hook(rtl::TClassBuilder<C>& c) {\n"
        "        if constexpr (requires { C::DeclarePublished(c); }) C::DeclarePublished(c);\n"
        "    }\n\n");
    put("    static void Declare(rtl::TClassBuilder<" + cls + ">& c) {\n");
    for (const Component& c : f.Components())
        put("        c.Field(\"" + c.Name + "\", &" + cls + "::" + c.Name + ");\n");
    // A handler the class lacks fails the build at its place in the form file.
    std::set<std::string> seen;
    bool moved = false;
    for (const Handler& h : f.Handlers()) {
        const bool first = seen.insert(Lower(h.Name)).second;
        if (!first && !h.Owner) continue;
        std::string code = "       ";
        const std::string member = "&" + cls + "::" + h.Name;
        if (first) code += " c.Method<" + member + ">(\"" + h.Name + "\");";
        if (h.Owner)
            code += " static_assert(Fits" + h.Event + "<::" + h.Owner->Qualified + ", " + member +
                    ">(), \"" + h.Name + " does not fit " + h.Event + " of " + h.Owner->Name +
                    "\");";
        // Both on the line the form file binds the handler, so that errors point there.
        put("#line " + std::to_string(h.Line) + " " + Quoted(f.Path()) + "\n");
        put(code + "\n");
        moved = true;
    }
    if (moved) put("#line " + std::to_string(line + 1) + " " + Quoted(outSource) + "\n");
    put("        Hook(c);\n"
        "    }\n"
        "};\n\n");
    put("RTL_BEGIN_CLASS(" + cls + ", " + cls + "::inherited)\n" + cls +
        "_Published::Declare(c);\n"
        "RTL_END_CLASS\n\n");
    if (!ns.empty()) put("} // namespace " + ns + "\n\n");
    const std::string name = fs::path(f.Path()).filename().string();
    put("namespace {\n\n"
        "// The form file as written; the form reader applies it to each new form.\n"
        "const char kFormFile[] =\n    " +
        Literal(f.Text()) +
        ";\n\n"
        "[[maybe_unused]] const bool kFormRegistered = [] {\n"
        "    vcl::RegisterFormResource(\"" +
        cls + "\", " + Quoted(name) +
        ", std::string_view(kFormFile, sizeof kFormFile - 1));\n"
        "    return true;\n"
        "}();\n\n"
        "} // namespace\n");
    return s.str();
}

std::map<std::string, std::string> Options(int argc, char** argv, int first) {
    std::map<std::string, std::string> o;
    if ((argc - first) % 2 != 0) throw std::invalid_argument("an option lacks its value");
    for (int i = first; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key.rfind("--", 0) != 0) throw std::invalid_argument("unexpected argument " + key);
        o[key.substr(2)] = argv[i + 1];
    }
    return o;
}

std::string Need(const std::map<std::string, std::string>& o, const std::string& key) {
    auto it = o.find(key);
    if (it == o.end() || it->second.empty())
        throw std::invalid_argument("--" + key + " is required");
    return it->second;
}

int Index(const std::map<std::string, std::string>& o) {
    const fs::path root = Need(o, "root");
    std::istringstream list(ReadFile(Need(o, "list")));
    std::vector<uic::TClassEntry> entries;
    std::string file;
    while (std::getline(list, file)) {
        if (file.empty()) continue;
        const std::string header = fs::path(file).lexically_relative(root).generic_string();
        for (uic::TClassEntry& e : uic::ScanHeader(ReadFile(file), header))
            entries.push_back(std::move(e));
    }
    WriteIfChanged(Need(o, "out"), uic::WriteIndex(std::move(entries)));
    return 0;
}

int Form(const std::map<std::string, std::string>& o) {
    const std::vector<uic::TClassEntry> index = uic::ReadIndex(ReadFile(Need(o, "index")));
    FormFile f(Need(o, "dfm"), index);
    f.Read(Need(o, "class"));
    const std::string outSource = Need(o, "out-source");
    const std::string header = GenerateHeader(f);
    const std::string source = GenerateSource(f, Need(o, "header"), outSource);
    WriteIfChanged(Need(o, "out-header"), header);
    WriteIfChanged(outSource, source);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "index") return Index(Options(argc, argv, 2));
        if (mode == "form") return Form(Options(argc, argv, 2));
        std::cerr << "usage: orvane-uic index|form --option value...\n";
    } catch (const Failure& e) {
        std::cerr << e.File << ":" << e.Line << ":" << e.Column << ": error: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "orvane-uic: error: " << e.what() << "\n";
    }
    return 1;
}
