// The manager and its counter as the forms call them: late-bound, on both engines.
#include "tests/workcenter/WorkCenterFixture.h"

#include "platform/db/ADODB.h"
#include "platform/rtl/SysUtils.h"
#include "services/AlertLog.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace wctest {
namespace {

using ole::VarArrayOf;

// The second element names the company database that a "$$" table prefix resolves to
// (COMP01..COPMA in Count).
Variant Company() {
    return VarArrayOf({Variant("KT01"), Variant("COMP01")});
}

class Services : public WorkCenterTest {
protected:
    // Sends a SIMPLESQL GetCounter call whose argument array holds the statement, the field list,
    // an empty element and "N".
    Variant Sql(const std::string& sql, const std::string& fields) {
        return Counter.Invoke(
            "GetCounter",
            {Variant("SIMPLESQL"),
             VarArrayOf({Variant(sql), Variant(fields), Variant(""), Variant("N")}), Company()});
    }
    // The message of what a SimpleSQL call raised ("" when it did not raise).
    std::string Refusal(const std::string& sql) {
        // An exception derived from std::exception becomes its message, and a call that returns
        // yields "". The comment-and-literal check at the end relies on that empty answer.
        try {
            Sql(sql, "N");
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

// Two Gets of each service return the same dispatch pointer, so the manager keeps one object per
// service.
TEST_F(WorkCenterManager, ManagerHandsOutOneObjectOfEachServiceAndTheProductFigures) {
    for (const char* name : {"Com_Counter", "Com_Validator", "Com_F2Window"}) {
        const Variant a = Manager.Get(name), b = Manager.Get(name);
        ASSERT_EQ(a.BaseType(), ole::varDispatch) << name;
        EXPECT_EQ(a.AsDispatch(), b.AsDispatch()) << name;
    }
    EXPECT_EQ(Manager.Get("VersionType").AsInteger(), 1);
    EXPECT_EQ(Manager.Get("ProductID").AsInteger(), 3);
    EXPECT_THROW(Manager.Invoke("NoSuchMember"), rtl::EOleError);
}

TEST_P(Services, SystemParametersComeAsNamesOverValues) {
    // GetSysInfo answers a two-dimensional array: index 0 of the first dimension holds names,
    // index 1 the values, and the second dimension runs over the parameters. An unknown id gives
    // Empty instead of raising.
    const Variant info = Counter.Invoke("GetSysInfo", {Variant("KT01")});
    ASSERT_EQ(ole::VarArrayDimCount(info), 2);
    EXPECT_EQ(ole::VarArrayLowBound(info, 1), 0);
    EXPECT_EQ(ole::VarArrayHighBound(info, 1), 1);
    std::map<std::string, std::string> params;
    for (int i = 0; i <= ole::VarArrayHighBound(info, 2); ++i)
        params[S(info.At({0, i}))] = S(info.At({1, i}));
    EXPECT_EQ(params.at("KTR002"), demo::kCompanyName);
    EXPECT_EQ(params.at("Sys001"), "1");
    EXPECT_EQ(params.at("Sys002"), "/");
    EXPECT_EQ(params.at("SYS003"), "RMB");
    EXPECT_TRUE(Counter.Invoke("GetSysInfo", {Variant("NOPE")}).IsEmpty());
}

TEST_P(Services, MessagesInTheInterfaceLanguageKeepTheirPlaces) {
    EXPECT_EQ(S(Counter.Invoke("GetMessage", {Variant("W"), Variant("200287")})),
              "客户代号不存在! %s");
    // A number without its leading zeros, as "-000004" loses its sign.
    EXPECT_EQ(S(Counter.Invoke("GetMessage", {Variant("I"), Variant("8")})), "输入的资料不存在!");
    // An unknown ID gives a fallback text holding the type and ID, not an exception.
    EXPECT_EQ(S(Counter.Invoke("GetMessage", {Variant("E"), Variant("999999")})),
              "Can not Get Message\rType= E, ID= 999999 ");

    // A manager built from an English copy of Config answers the same ID in English, and the
    // original manager is left unchanged.
    workcenter::TWorkCenterConfig english = Config;
    english.English = true;
    const Variant counter =
        Variant(ole::DispatchPtr(workcenter::NewManager(english))).Get("Com_Counter");
    EXPECT_EQ(S(counter.Invoke("GetMessage", {Variant("W"), Variant("200287")})),
              "No such customer! %s");
}

TEST_P(Services, SimpleSqlAnswersRowsInTheOrderOfTheFieldList) {
    // The receivables parameters, as the job form reads them.
    const Variant rows = Sql("SELECT MA017,MQ002,MA008 FROM $$ACRMA LEFT JOIN $$CMSMQ ON "
                             "MQ001=MA017 ",
                             "MA008,MA017 ");
    // Fields come back in field-list order, not SELECT order: MA008 first, then MA017. The
    // trailing space in the list is accepted.
    ASSERT_EQ(ole::VarArrayLength(rows), 1);
    ASSERT_EQ(ole::VarArrayLength(rows[0]), 2);
    EXPECT_EQ(S(rows[0][0]), "Y");
    EXPECT_EQ(S(rows[0][1]), "6901");
    // No rows: an empty array; a literal holding "$$" and ";" is left alone.
    EXPECT_EQ(ole::VarArrayLength(Sql("SELECT MA001 FROM $$COPMA WHERE MA002 = '$$x;y'", "MA001")),
              0);
    // A single trailing ';' is accepted as the end of one statement.
    const Variant lit = Sql("SELECT '$$a;b' AS X FROM $$ACRMA;", "X");
    EXPECT_EQ(S(lit[0][0]), "$$a;b");
    // The company database from KTRMB when the call names only the company.
    const Variant byId = Counter.Invoke(
        "GetCounter", {Variant("simplesql"),
                       VarArrayOf({Variant("SELECT COUNT(*) AS N FROM $$COPMA"), Variant("N")}),
                       VarArrayOf({Variant("KT01"), Variant("")})});
    // The lowercase "simplesql" is accepted, and the argument array here has only the statement
    // and the field list.
    EXPECT_EQ(byId[0][0].AsInteger(), 40);
}

TEST_P(Services, SimpleSqlRefusesWhatWritesOrIsNotOneStatementAndChangesNothing) {
    // The row count is taken first, through a separate connection, so the test can show that none
    // of the refused statements changed anything.
    const int64_t customers = Count("SELECT COUNT(*) AS N FROM COMP01..COPMA");
    struct Case {
        const char* Sql;
        const char* Reason;
    };
    // Each Reason must appear in the message along with "SimpleSQL". Keywords are matched in any
    // case but reported as written ("delete"). Writes hidden in WITH, FOR UPDATE or SELECT INTO
    // are caught too.
    const Case cases[] = {
        {"DELETE FROM $$COPMA", "DELETE"},
        {"delete from $$COPMA", "delete"},
        {"UPDATE $$COPMA SET MA002 = 'x'", "UPDATE"},
        {"SELECT 1 AS N; DELETE FROM $$COPMA", "more than one statement"},
        {"SELECT 1 AS N;; SELECT 2 AS N", "more than one statement"},
        {"WITH x AS (SELECT MA001 FROM $$COPMA) DELETE FROM $$COPMA", "DELETE"},
        {"WITH d AS (DELETE FROM $$COPMA RETURNING MA001) SELECT COUNT(*) AS N FROM d", "DELETE"},
        {"SELECT * INTO $$COPY FROM $$COPMA", "INTO"},
        {"SELECT MA001 FROM $$COPMA FOR UPDATE", "UPDATE"},
        {"INSERT INTO $$COPMA (MA001) VALUES ('X1')", "INSERT"},
        {"DROP TABLE $$COPMA", "DROP"},
        {"PRAGMA query_only = 0", "PRAGMA"},
        {"ATTACH DATABASE 'x.db' AS x", "ATTACH"},
        {"", "empty"},
        {" -- only a comment", "empty"},
        {"SELECT 'open literal FROM $$COPMA", "unterminated"},
        {"VALUES (1)", "only SELECT and WITH"},
    };
    for (const Case& c : cases) {
        const std::string why = Refusal(c.Sql);
        EXPECT_NE(why.find(c.Reason), std::string::npos) << c.Sql << " -> " << why;
        EXPECT_NE(why.find("SimpleSQL"), std::string::npos) << why;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM COMP01..COPMA"), customers);
    // A function that writes passes the words; the read-only transaction stops it.
    if (GetParam() == Engine::PostgreSQL) {
        db::TADOConnection admin(nullptr);
        admin.SetConnectionString(L->ConnectionString);
        // The function's body writes, but the statement that calls it contains only SELECT words,
        // so the keyword checks let it through.
        admin.Execute("CREATE OR REPLACE FUNCTION comp01.wc_touch() RETURNS integer LANGUAGE sql "
                      "AS 'UPDATE comp01.copma SET ma002 = ''x''; SELECT 1'");
        const std::string why = Refusal("SELECT $$wc_touch() AS N");
        EXPECT_NE(why.find("read-only transaction"), std::string::npos) << why;
        // No row holds 'x' afterwards, so the write inside the function left nothing behind.
        EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM COMP01..COPMA WHERE MA002 = 'x'"), 0);
    }
    // Comments and literals are not statements nor keywords.
    EXPECT_EQ(Refusal("SELECT COUNT(*) AS N FROM $$COPMA /* DELETE; */ WHERE MA002 <> 'DROP;'"),
              "");
}

TEST_P(Services, SimpleSqlNamesTheUnknownTableAndTheCompanyDatabase) {
    const std::string why = Refusal("SELECT COUNT(*) AS N FROM $$NOSUCH");
    // The table name is compared upper-cased because the engines may report it in either case.
    EXPECT_NE(rtl::UpperCase(why).find("NOSUCH"), std::string::npos) << why;
    EXPECT_NE(why.find("COMP01"), std::string::npos) << why;
    // The counter goes on working after a failed statement (on PostgreSQL: no aborted
    // transaction is left behind).
    EXPECT_EQ(ole::VarArrayLength(Sql("SELECT MA001 FROM $$COPMA", "MA001")), 40);
    // A company database name that would reach outside is refused before any statement.
    EXPECT_THROW(
        Counter.Invoke("GetCounter",
                       {Variant("SIMPLESQL"), VarArrayOf({Variant("SELECT 1 AS N"), Variant("N")}),
                        VarArrayOf({Variant("KT01"), Variant("COMP01; DROP")})}),
        rtl::EOleError);
}

TEST_P(Services, NoticeConnectionAndUnknownMethods) {
    // RESULTCONNECTSTRING returns the installation's connection string unchanged.
    EXPECT_EQ(S(Counter.Invoke("GetCounter", {Variant("RESULTCONNECTSTRING"),
                                              VarArrayOf({Variant("")}), Company()})),
              L->ConnectionString);
    try {
        Counter.Invoke("GetCounter", {Variant("NOSUCHCALL"), VarArrayOf({Variant("")}), Company()});
        FAIL() << "an unknown method must raise";
    } catch (const rtl::EOleError& e) {
        // The message of an unknown method names the method.
        EXPECT_NE(std::string(e.what()).find("NOSUCHCALL"), std::string::npos) << e.what();
    }
}

TEST_F(WorkCenterManager, FileListTellsTheServersCopyInTaggedForm) {
    // "wodb57s.dll" finds S_PKG/WODB57S.so, the file Installation wrote, regardless of case and
    // extension.
    const std::string info =
        S(Manager.Invoke("GetFileList", {VarArrayOf({Variant("wodb57s.dll")})}));
    const size_t m0 = info.find("<Modify>"), m1 = info.find("</Modify>");
    ASSERT_NE(m0, std::string::npos) << info;
    // 8 is the length of "<Modify>", so the text between the tags must be 14 characters.
    EXPECT_EQ(m1 - m0 - 8, 14u) << info; // YYYYMMDDHHNNSS
    std::string path = L->Root + "S_PKG/WODB57S.so";
    // The path is reported with backslashes.
    for (char& c : path)
        if (c == '/') c = '\\';
    EXPECT_NE(info.find("<Path>" + path + "</Path>"), std::string::npos) << info;
    // An unknown name, a parent-directory path, an empty name and a name with a directory all give
    // "".
    for (const char* name : {"nosuch.dll", "../OrvaneS.ini", "", "s_pkg/wodb57s.so"})
        EXPECT_EQ(S(Manager.Invoke("GetFileList", {VarArrayOf({Variant(name)})})), "") << name;
}

TEST_F(WorkCenterManager, HelpWithoutADesktopIsLogged) {
    // The offscreen platform leaves no desktop, so CallHelp writes to the log instead of opening a
    // page.
    testing_support::EnvGuard headless("QT_QPA_PLATFORM", "offscreen");
    const std::string log = AlertLogFileName(L->Root, "WorkCenter", "D");
    // The old log is removed so that only the lines of these calls are read.
    std::filesystem::remove(log);
    Manager.Invoke("CallHelp", {VarArrayOf({Variant("WOD"), Variant("13570000")})});
    Manager.Invoke("CallHelp", {VarArrayOf({Variant("WOD"), Variant("12990000")})});
    Manager.Invoke("CallHelp", {VarArrayOf({Variant("../WOD"), Variant("1")})});
    const std::string text = testing_support::ReadFile(log);
    EXPECT_NE(text.find("Help/WOD/13570000.htm (no desktop"), std::string::npos) << text;
    EXPECT_NE(text.find("no help page " + L->Root + "Help/WOD/12990000.htm"), std::string::npos)
        << text;
    EXPECT_NE(text.find("no help for module '../WOD'"), std::string::npos) << text;
}

// On a desktop the page goes to xdg-open (here a stand-in that notes what it was given).
TEST_F(WorkCenterManager, HelpOnADesktopOpensThePageInTheBrowser) {
    testing_support::TempDir bin;
    const std::string opened = bin.File("opened");
    // The script writes its first argument to a .tmp file and then renames it. Once "opened"
    // exists, its contents are complete.
    testing_support::WriteFile(bin.File("xdg-open"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened +
                                                         ".tmp' && mv '" + opened + ".tmp' '" +
                                                         opened + "'\n");
    // owner_all makes the script executable.
    std::filesystem::permissions(bin.File("xdg-open"), std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // bin is placed first so this xdg-open is found before any other. A default path is used when
    // PATH is unset.
    testing_support::EnvGuard path("PATH",
                                   bin.Path() + ":" + (oldPath ? oldPath : "/usr/bin:/bin"));
    // DISPLAY is set and QT_QPA_PLATFORM removed, the reverse of the headless test's conditions.
    testing_support::EnvGuard display("DISPLAY", ":99");
    testing_support::EnvGuard qpa("QT_QPA_PLATFORM", std::nullopt);
    Manager.Invoke("CallHelp", {VarArrayOf({Variant("WOD"), Variant("13570000")})});
    // The browser is not waited for.
    for (int i = 0; i < 100 && !std::filesystem::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(opened));
    EXPECT_EQ(testing_support::ReadFile(opened), L->Root + "Help/WOD/13570000.htm");
}

// The shell's way: the ProgID through the registry file, the in-process server library.
TEST_F(WorkCenterManager, CreatedThroughTheRegistryAsTheShellCreatesIt) {
    // WC_LIBRARY_DIR lets the loader find the server library named for the ProgID. The registry
    // file comes from the fixture's ORVANE_REGISTRY.
    testing_support::EnvGuard path("ORVANE_LIBRARY_PATH", WC_LIBRARY_DIR);
    const Variant manager = ole::CreateOleObject("RanvelWorkCenter.Manager");
    const Variant counter = manager.Get("Com_Counter");
    // "000008" gives the same message as "8" in the messages test.
    EXPECT_EQ(S(counter.Invoke("GetMessage", {Variant("I"), Variant("000008")})),
              "输入的资料不存在!");
    // The lookup window is scripted to pick row 0.
    Script().LookupAnswer = {0};
    const Variant f2 = manager.Get("Com_F2Window");
    // Bounds 0..18 make a 19-element request. Only some slots are set, and the others stay Empty.
    Variant req = ole::VarArrayCreate({0, 18});
    req[0] = "CMSMF";
    req[1] = "01";
    req[2] = VarArrayOf({Variant("")});
    req[3] = false;
    req[5] = "KT01";
    req[6] = "COMP01";
    const Variant answer = f2.Invoke("F2GetData", {req});
    EXPECT_EQ(Script().Calls, 1); // the program's window function served the library
    EXPECT_EQ(S(answer[0][0]), "JPY");
}

// Runs every Services test on both engines. EngineName gives the suffixes "SQLite" and
// "PostgreSQL", and the PostgreSQL runs skip when no cluster is available.
INSTANTIATE_TEST_SUITE_P(WorkCenter, Services, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         EngineName);

} // namespace
} // namespace wctest
