/*
 * Finds the classes a header declares with RTL_DECLARE_CLASS and moves them to and from a
 * tab-separated index. Tokens reduces the text to identifiers and punctuation, dropping comments,
 * literals, numbers and preprocessor lines. ScanHeader walks those tokens with a stack of brace
 * scopes, so that it can tell the namespace path and nesting depth at each macro. WriteIndex and
 * ReadIndex use the same three-field line layout, so ReadIndex gives back the entries WriteIndex
 * wrote, in sorted order.
 */
#include "tools/uic/HeaderIndex.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <tuple>

namespace uic {

namespace {

// The cast to unsigned char keeps bytes above 0x7f, such as UTF-8 in comments, from reaching the
// <cctype> functions as negative values.
bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Identifiers and single punctuation characters ("::" as one); everything else is dropped.
std::vector<std::string> Tokens(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    // This is true while only whitespace has followed the last newline, so a '#' counts as a
    // directive only at the start of a line, indented or not.
    bool lineStart = true;
    auto skipLine = [&] {
        while (i < s.size() && s[i] != '\n') {
            // A backslash before a newline continues a directive or a // comment, so the newline
            // is stepped over and skipping goes on to the next line.
            if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') ++i; // continued
            ++i;
        }
    };
    auto skipQuoted = [&](char q) {
        // A backslash skips the character after it, so \" does not end the literal. The final ++i
        // steps past the closing quote.
        for (++i; i < s.size() && s[i] != q && s[i] != '\n'; ++i)
            if (s[i] == '\\') ++i;
        ++i;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#' && lineStart) {
            skipLine();
        } else if (s.compare(i, 2, "//") == 0) {
            skipLine();
        } else if (s.compare(i, 2, "/*") == 0) {
            // An unterminated block comment swallows the rest of the text.
            size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == '"') {
            lineStart = false;
            skipQuoted('"');
        } else if (c == '\'') {
            lineStart = false;
            skipQuoted('\'');
        } else if (IsIdentStart(c)) {
            lineStart = false;
            size_t start = i;
            while (i < s.size() && IsIdentChar(s[i]))
                ++i;
            std::string_view word = s.substr(start, i - start);
            // A raw string: R"delimiter( ... )delimiter".
            if (i < s.size() && s[i] == '"' && !word.empty() && word.back() == 'R') {
                size_t open = s.find('(', i);
                if (open == std::string_view::npos) break;
                std::string close = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
                size_t end = s.find(close, open);
                i = end == std::string_view::npos ? s.size() : end + close.size();
                continue;
            }
            out.emplace_back(word);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            lineStart = false;
            // A number is consumed whole, including digit separators and forms like 1.5e3 or 0x1F,
            // and gives no token.
            while (i < s.size() && (IsIdentChar(s[i]) || s[i] == '.' || s[i] == '\''))
                ++i;
        } else {
            lineStart = false;
            // "::" is kept as a single token so that ScanHeader can join a qualified namespace
            // name token by token.
            if (s.compare(i, 2, "::") == 0) {
                out.emplace_back("::");
                i += 2;
            } else {
                out.emplace_back(1, c);
                ++i;
            }
        }
    }
    return out;
}

struct Scope {
    bool Namespace = false;
    std::string Name; // empty for an unnamed namespace and for other braces
};

} // namespace

std::vector<TClassEntry> ScanHeader(std::string_view text, const std::string& header) {
    std::vector<TClassEntry> found;
    const std::vector<std::string> t = Tokens(text);
    std::vector<Scope> scopes;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == "namespace") {
            std::string name;
            size_t j = i + 1;
            // The name is built from identifiers and "::" after the keyword, dropping "inline", so
            // "namespace a::inline b {" gives "a::b". Only a following "{" opens a scope, so
            // "using namespace x;" and aliases open none.
            for (; j < t.size() && (t[j] == "::" || IsIdentStart(t[j][0])); ++j)
                if (t[j] != "inline") name += t[j];
            if (j < t.size() && t[j] == "{") {
                scopes.push_back({true, name});
                // Jumping to the "{" keeps the general brace branch from pushing this brace a
                // second time.
                i = j;
            }
        } else if (t[i] == "{") {
            scopes.push_back({});
        } else if (t[i] == "}") {
            // The guard ignores a stray "}" when the stack is already empty.
            if (!scopes.empty()) scopes.pop_back();
        } else if (t[i] == "RTL_DECLARE_CLASS" && i + 2 < t.size() && t[i + 1] == "(" &&
                   IsIdentStart(t[i + 2][0])) {
            std::string qualified;
            int braces = 0;
            bool reachable = true;
            // For example, RTL_DECLARE_CLASS(TButton) inside one class body within namespace vcl
            // gives braces 1 and qualified "vcl::", so the entry is {"TButton", "vcl::TButton",
            // header}. A nested class gives braces 2, and an enclosing unnamed namespace clears
            // reachable; both are dropped.
            for (const Scope& s : scopes) {
                if (!s.Namespace) {
                    ++braces;
                } else if (s.Name.empty()) {
                    reachable = false;
                } else {
                    qualified += s.Name + "::";
                }
            }
            // Exactly one brace outside the namespaces: the class body itself.
            if (reachable && braces == 1) found.push_back({t[i + 2], qualified + t[i + 2], header});
        }
    }
    return found;
}

std::string WriteIndex(std::vector<TClassEntry> entries) {
    // Sorting on Name and then Header makes the output independent of the order of the header
    // list. Qualified is not part of the key.
    std::sort(entries.begin(), entries.end(), [](const TClassEntry& a, const TClassEntry& b) {
        return std::tie(a.Name, a.Header) < std::tie(b.Name, b.Header);
    });
    std::string out;
    for (const TClassEntry& e : entries)
        out += e.Name + "\t" + e.Qualified + "\t" + e.Header + "\n";
    return out;
}

std::vector<TClassEntry> ReadIndex(std::string_view text) {
    std::vector<TClassEntry> out;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        // A line with fewer than two tabs is skipped. The third field takes the rest of the line,
        // any further tabs included.
        size_t a = line.find('\t');
        size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return out;
}

} // namespace uic
