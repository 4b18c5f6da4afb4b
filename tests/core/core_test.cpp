// The Qt-free core at work in a program without a window: a data module read from its form
// resource (datasets, fields, a data source), and proof that no Qt library comes with it.
#include "suite/demo/DemoInstall.h"
#include "tests/support/TestSupport.h"

#include "platform/db/DBClient.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/vcl/FormReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

class TdmCoreProbe : public vcl::TComponent {
    RTL_DECLARE_CLASS(TdmCoreProbe, vcl::TComponent)
public:
    using vcl::TComponent::TComponent;
    // Stays null unless the reader assigns the component named cdsJobs, which the asserts below
    // rely on.
    db::TClientDataSet* cdsJobs = nullptr;
    db::TDataSource* dsJobs = nullptr;
};

// Registering the class and its two fields lets the form reader create TdmCoreProbe by name and
// assign the nested components to the fields of the same names.
RTL_BEGIN_CLASS(TdmCoreProbe, vcl::TComponent)
c.Field("cdsJobs", &TdmCoreProbe::cdsJobs);
c.Field("dsJobs", &TdmCoreProbe::dsJobs);
RTL_END_CLASS

constexpr const char* kModule = R"(object dmCoreProbe: TdmCoreProbe
  object cdsJobs: TClientDataSet
    object cdsJobsJOBNO: TStringField
      FieldName = 'JOBNO'
      Size = 14
    end
    object cdsJobsAMOUNT: TFloatField
      FieldName = 'AMOUNT'
      DisplayFormat = '#,##0.00'
    end
  end
  object dsJobs: TDataSource
    DataSet = cdsJobs
  end
end
)";

TEST(Core, DataModuleReadsItsResourceWithoutAnyWindow) {
    // Created without an owner, so the test frees it itself at the end.
    auto* dm = vcl::Create<TdmCoreProbe>(nullptr);
    // The reader makes the nested components, sets their properties and resolves DataSet = cdsJobs
    // to the sibling component.
    vcl::ReadFormResource(dm, kModule, "TdmCoreProbe.dfm");
    ASSERT_NE(dm->cdsJobs, nullptr);
    ASSERT_NE(dm->dsJobs, nullptr);
    EXPECT_EQ(dm->dsJobs->DataSet(), dm->cdsJobs);
    // The table is built from the two fields read from the resource: a 14-byte string and a float.
    dm->cdsJobs->CreateDataSet();
    dm->cdsJobs->Append();
    dm->cdsJobs->FieldByName("JOBNO")->SetAsString("20261212000001");
    dm->cdsJobs->FieldByName("AMOUNT")->SetAsFloat(1234.5);
    dm->cdsJobs->Post();
    // 1234.5 through the resource's '#,##0.00' gets grouping and two decimals.
    EXPECT_EQ(dm->cdsJobs->FieldByName("AMOUNT")->DisplayText(), "1,234.50");
    // Free also releases the components the reader created under the data module.
    dm->Free();
}

// The shared libraries a program loads, as the dynamic loader resolves them.
std::string LoadedLibraries(const std::string& program) {
    std::string out;
    // stderr is merged into the pipe, so an ldd failure still shows in the text; pclose runs on
    // every return.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("ldd '" + program + "' 2>&1").c_str(), "r"),
                                            pclose);
    if (!p) return out;
    std::array<char, 512> buf{};
    // A line longer than the buffer arrives in several pieces, joined in order.
    while (fgets(buf.data(), int(buf.size()), p.get()))
        out += buf.data();
    return out;
}

TEST(Core, ProgramsWithoutWindowsLoadNoQt) {
    for (const char* program : {ORVANE_DEMO, TEST_CORE}) {
        const std::string libs = LoadedLibraries(program);
        // libc must appear, so an empty or failed ldd listing cannot pass the Qt check by default.
        ASSERT_NE(libs.find("libc.so"), std::string::npos) << program << ":\n" << libs;
        EXPECT_EQ(libs.find("libQt"), std::string::npos) << program << " loads Qt:\n" << libs;
    }
    // The maps of this process also show libraries opened at run time, which ldd does not list.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        EXPECT_EQ(line.find("libQt"), std::string::npos) << line;
}

} // namespace

namespace {

// One case: a label for messages, a function that makes the folder inside a fresh temporary folder
// and returns its path, and the text the refusal must contain.
struct DemoTarget {
    const char* Name;
    std::function<std::string(const testing_support::TempDir&)> Folder;
    const char* Refusal; // empty: accepted
};

TEST(DemoInstallation, RefusesFoldersItMustNotFill) {
    const DemoTarget cases[] = {
        {"an empty path", [](auto&) { return std::string(); }, "path is empty"},
        {"blanks", [](auto&) { return std::string("  "); }, "path is empty"},
        {"the root", [](auto&) { return std::string("/"); }, "root folder"},
        {"the root by a detour", [](auto&) { return std::string("/tmp/../"); }, "root folder"},
        {"a file",
         [](auto& d) {
             testing_support::WriteFile(d.File("plain"), "x");
             return d.File("plain");
         },
         "is not a folder"},
        {"someone else's folder",
         [](auto& d) {
             testing_support::WriteFile(d.File("notes.txt"), "mine");
             return d.Path();
         },
         "is not empty"},
        {"an empty folder", [](auto& d) { return d.Path(); }, ""},
        {"a new folder", [](auto& d) { return d.File("new/deeper"); }, ""},
    };
    for (const DemoTarget& c : cases) {
        // Each case gets its own temporary folder, so files from one case cannot reach another.
        testing_support::TempDir dir;
        const std::string folder = c.Folder(dir);
        try {
            demo::CreateDemoInstallation(folder);
            // Reached only when nothing was thrown, which is right only for cases with an empty
            // refusal.
            EXPECT_STREQ(c.Refusal, "") << c.Name << " was accepted";
        } catch (const rtl::EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Refusal), std::string::npos)
                << c.Name << ": " << e.what();
            // find with an empty refusal always matches, so this check catches a folder that
            // should have been accepted.
            EXPECT_NE(*c.Refusal, '\0') << c.Name << ": " << e.what();
            // A refused folder gets no registry.reg written.
            EXPECT_FALSE(std::filesystem::exists(dir.File("registry.reg"))) << c.Name;
        }
    }
}

TEST(DemoInstallation, RefreshingKeepsWhatWasEditedByHand) {
    testing_support::TempDir dir;
    demo::TDemoLayout first = demo::CreateDemoInstallation(dir.Path());
    EXPECT_TRUE(first.Replaced.empty());
    // A second run over files that nobody touched replaces nothing.
    EXPECT_TRUE(demo::CreateDemoInstallation(dir.Path()).Replaced.empty()); // unchanged
    // After the client ini is edited by hand, the next run lists it as replaced and keeps the
    // edited text in a .bak copy.
    testing_support::WriteFile(first.ClientIni, "[CodePage]\r\nUICodePage=950\r\n");
    demo::TDemoLayout again = demo::CreateDemoInstallation(dir.Path());
    ASSERT_EQ(again.Replaced, std::vector<std::string>{first.ClientIni});
    EXPECT_EQ(testing_support::ReadFile(first.ClientIni + ".bak"),
              "[CodePage]\r\nUICodePage=950\r\n");
}

} // namespace
