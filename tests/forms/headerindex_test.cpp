// The generator's index of the tree: which classes a header declares, under which C++ names.
#include "tools/uic/HeaderIndex.h"

#include <gtest/gtest.h>

// ScanHeader must keep only classes that open with RTL_DECLARE_CLASS at namespace scope: the
// nested TInner, THidden in the unnamed namespace, the name inside a comment and the macro's own
// definition are all left out.
TEST(HeaderIndex, ClassesAtNamespaceScopeWithTheirQualifiedNames) {
    // Braces inside string, raw-string and character literals and inside a block comment are traps
    // for the scope count, as are the using-directive and the namespace alias, which open no
    // scope.
    const char* header = R"(#pragma once
#define RTL_DECLARE_CLASS(Class, Parent) \
    using inherited = Parent; {
using namespace vcl;
namespace vcl {
// namespace hidden { } RTL_DECLARE_CLASS(TInComment, X)
class TButton : public TButtonControl {
    RTL_DECLARE_CLASS(TButton, TButtonControl)
    const char* Brace() const { return "}{"; }
    const char* Raw() const { return R"x(} namespace y {)x"; }
    char Close() const { return '}'; }
    class TInner : public TObject {
        RTL_DECLARE_CLASS(TInner, TObject)
    };
};
/* } */
namespace db::grid {
inline namespace v1 {
class TGrid : public TControl {
    RTL_DECLARE_CLASS(TGrid, vcl::TControl)
};
} // namespace v1
} // namespace db::grid
namespace {
class THidden : public TObject {
    RTL_DECLARE_CLASS(THidden, TObject)
};
} // namespace
} // namespace vcl
namespace alias = vcl;
class TGlobal : public vcl::TForm {
    RTL_DECLARE_CLASS(TGlobal, vcl::TForm)
};
)";
    std::vector<uic::TClassEntry> found = uic::ScanHeader(header, "platform/vcl/X.h");
    std::vector<std::string> names;
    for (const uic::TClassEntry& e : found) {
        names.push_back(e.Qualified);
        EXPECT_EQ(e.Header, "platform/vcl/X.h");
    }
    // Qualified names follow the header's order and include the inline namespace v1.
    EXPECT_EQ(names,
              (std::vector<std::string>{"vcl::TButton", "vcl::db::grid::v1::TGrid", "TGlobal"}));
    // The index file reads back as written, sorted by name.
    std::vector<uic::TClassEntry> back = uic::ReadIndex(uic::WriteIndex(found));
    ASSERT_EQ(back.size(), 3u);
    // Sorted by short Name (TButton, TGlobal, TGrid); sorting by Qualified would have put TGlobal
    // first.
    EXPECT_EQ(back[0].Name, "TButton");
    EXPECT_EQ(back[1].Qualified, "TGlobal");
    EXPECT_EQ(back[2].Qualified, "vcl::db::grid::v1::TGrid");
}
