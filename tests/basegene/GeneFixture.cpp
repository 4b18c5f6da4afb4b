#include "tests/basegene/GeneFixture.h"

#include "platform/db/ADODB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/DynLib.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace genetest {

using Args = ole::TAutoObject::Args;

TCounter::TCounter() {
    Method("GetSysInfo", 1, [this](Args&) {
        // Two rows by SysParams.size() columns, with names in row 0 and values in row 1; the three
        // default parameters give bounds {0, 1, 0, 2}, filled in the map's key order.
        Variant info = ole::VarArrayCreate({0, 1, 0, int(SysParams.size()) - 1});
        int i = 0;
        for (const auto& [name, value] : SysParams) {
            info.At({0, i}) = name;
            info.At({1, i}) = value;
            ++i;
        }
        return info;
    });
    Method("GetMessage", 2, [this](Args& a) {
        // Type and id are joined, so "E" and "000015" give "E000015"; the key is recorded before
        // the failure switch is checked, so a failing call still shows in Asked.
        const std::string key =
            ole::VarToStr(ole::ArgValue(a, 0)) + ole::VarToStr(ole::ArgValue(a, 1));
        Asked.push_back(key);
        if (FailMessages) throw std::runtime_error("counter went away");
        auto it = Messages.find(key);
        // A key with no entry answers e.g. "Message E000015 %s".
        return Variant(it != Messages.end() ? it->second : "Message " + key + " %s");
    });
    Method("GetCounter", 3, [this](Args& a) {
        if (FailCounter) throw std::runtime_error("server dropped the call");
        // Arguments are recorded only for calls that do not fail.
        Calls.push_back({ole::ArgValue(a, 0), ole::ArgValue(a, 1), ole::ArgValue(a, 2)});
        return CounterAnswer;
    });
}

TValidator::TValidator() {
    Property(
        "ProductID", [this] { return ProductID; }, [this](const Variant& v) { ProductID = v; });
    Property(
        "BaseLimited", [this] { return BaseLimited; },
        [this](const Variant& v) { BaseLimited = v; });
    for (const char* name : {"QueryData", "CheckValue"}) {
        std::string n = name;
        // n is captured by value, so each lambda keeps its own method name after the loop ends.
        Method(n, 5, [this, n](Args& a) {
            const std::string table = ole::VarToStr(ole::ArgValue(a, 0));
            Calls.push_back(n + " " + table + " " + ole::VarToStr(ole::ArgValue(a, 1)) + " " +
                            ole::VarToStr(ole::ArgValue(a, 2)));
            auto it = Rows.find(table);
            // An unlisted table answers false and leaves the out argument at index 4 untouched.
            if (it == Rows.end()) return Variant(false);
            ole::SetOutArg(a, 4, it->second);
            return Variant(true);
        });
    }
}

TF2Window::TF2Window() {
    Method("F2GetData", 1, [this](Args& a) {
        LastLookup = ole::ArgValue(a, 0);
        return LookupAnswer;
    });
    Method("ShowInputDay", 1, [this](Args& a) {
        LastDay = ole::ArgValue(a, 0);
        return Variant(DayAnswer);
    });
    // The three arguments are ignored; only the preset text comes back.
    Method("GetPhrase", 3, [this](Args&) { return Variant(PhraseAnswer); });
}

TWorkCenter::TWorkCenter() {
    Property("VersionType", [this] {
        if (FailVersion) throw std::runtime_error("no version");
        // VersionType answers a fixed 2, while ProductID below reads the field.
        return Variant(2);
    });
    Property("ProductID", [this] {
        if (FailProductID) throw std::runtime_error("no product");
        return Variant(ProductID);
    });
    Property("Com_Counter", [this] { return Variant(ole::DispatchPtr(Counter)); });
    Property("Com_Validator", [this] { return Variant(ole::DispatchPtr(Validator)); });
    Property("Com_F2Window", [this] { return Variant(ole::DispatchPtr(F2)); });
    Method("CallHelp", 1, [this](Args& a) {
        Help.push_back(ole::ArgValue(a, 0));
        return Variant();
    });
    Method("GetFileList", 1, [this](Args& a) {
        // Only the first element of the array argument is recorded.
        FileLists.push_back(ole::VarToStr(ole::ArgValue(a, 0)[0]));
        return Variant(FileInfo);
    });
}

Installation::Installation(const std::string& computerName, int port,
                           const std::string& uiCodePage) {
    demo::TDemoOptions o;
    o.ComputerName = computerName;
    o.ServerPort = port;
    o.UICodePage = uiCodePage;
    FLayout = demo::CreateDemoInstallation(FDir.File("inst"), o);
    // The report counter keeps its queue in an empty system database.
    const std::string db = FLayout.Root + "Data/Ranvel.db";
    {
        db::TADOConnection create(nullptr);
        create.SetConnectionString("Provider=SQLite;Data Source='" + db + "';Create=True");
        create.Open();
        create.Close();
    }
    // Appended to the server profile: the report counter keeps its queue in the database just
    // created and polls it every 50 ms.
    std::ofstream(FLayout.ServerIni, std::ios::app)
        << "\r\n[ReportCounter]\r\nConnectionString=Provider=SQLite;Data Source='" << db
        << "'\r\nPollMs=50\r\nInstance=basegene\r\n";
    // A link, so that every installation's library is the one file the loader maps once; it
    // stays mapped for the whole program, and what its static initialisers make stays
    // reachable rather than orphaned by each unload after a run.
    std::filesystem::create_symlink(GENE_TEST_JOB, FLayout.Root + "S_PKG/WOT001S.so");
    // Being static, the library is loaded only by the first Installation built in the process.
    static win::HMODULE keep = win::LoadLibrary(GENE_TEST_JOB);
    (void)keep;
    // The guards are the last members, so they are destroyed first and the environment is restored
    // before the layout and the temporary folder go.
    FRegistry =
        std::make_unique<testing_support::EnvGuard>("ORVANE_REGISTRY", FLayout.RegistryFile);
    FLibPath = std::make_unique<testing_support::EnvGuard>(
        "ORVANE_LIBRARY_PATH", std::string(GENE_LIBRARY_DIR) + ":" + KTLANGUAGE_DIR);
    FJobLog = std::make_unique<testing_support::EnvGuard>("RC_TEST_JOB_LOG", JobLogPath());
}

Installation::~Installation() = default;

Variant HostParams(int count) {
    // resize drops trailing items for a count below 5 and appends empty Variants for a count above
    // 5.
    std::vector<Variant> v = {Variant("alice"), Variant("COMP01"), Variant("COMP01"),
                              Variant(int64_t(0)), Variant("host")};
    v.resize(size_t(count));
    return ole::VarArrayOf(v);
}

FormFixture::FormFixture(bool initialise, const std::string& address, int port,
                         const std::string& uiCodePage) {
    Inst = std::make_unique<Installation>(address, port, uiCodePage);
    Form = vcl::Create<TfrmWOT001>(nullptr);
    // The probe sets Destroyed when the form is removed, which tells the destructor whether the
    // form still needs freeing.
    Probe = std::make_unique<TDestroyProbe>(Destroyed);
    Form->FreeNotification(Probe.get());
    Form->SetModuleFile(Inst->Root() + "C_PKG/WOT001C.so");
    Form->FWorkCenter = Variant(ole::DispatchPtr(Center));
    // Set before Initialise, so any QueryData or CheckValue on ADMMB during initialisation finds
    // this row instead of answering false.
    Center->Validator->Rows["ADMMB"] =
        ole::VarArrayOf({Variant("测试作业"), Variant(""), Variant(""), Variant(""), Variant("Y")});
    if (initialise) Initialise();
}

bool FormFixture::Initialise(const Variant& params) {
    return Form->InitializeForm(params);
}

FormFixture::~FormFixture() {
    // A form that closed itself is gone already; the rest go now.
    vcl::Application().ProcessMessages();
    if (!Destroyed && Form) Form->Free();
    // The lookup's arguments hold the work center itself.
    Center->F2->LastLookup = Variant();
}

} // namespace genetest
