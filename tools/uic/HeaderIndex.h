// The classes the tree declares with RTL_DECLARE_CLASS, found by reading its headers: what a form
// file's class names mean in C++ (qualified name) and where they are declared (header).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace uic {

struct TClassEntry {
    std::string Name;      // as declared: "TButton"
    std::string Qualified; // "vcl::TButton"; no leading "::"
    std::string Header;    // as included: "platform/vcl/StdCtrls.h"
};

// The classes one header declares at namespace scope. Comments, strings and preprocessor lines
// are skipped; classes in unnamed namespaces and nested classes cannot be named from elsewhere
// and are left out.
std::vector<TClassEntry> ScanHeader(std::string_view text, const std::string& header);

// The index file: one class a line, "name<TAB>qualified<TAB>header", sorted.
std::string WriteIndex(std::vector<TClassEntry> entries);
std::vector<TClassEntry> ReadIndex(std::string_view text);

} // namespace uic
