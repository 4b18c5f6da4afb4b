// The connection, the query and the system's SQL on both engines, over the fixture schema.
#include "platform/db/ADODB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/FormReader.h"
#include "suite/ktado/KtADO.h"
#include "tests/sql/PgCluster.h"
#include "tests/sql/SqlFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

using db::EADOError;
using db::TADOConnection;
using db::TADOQuery;
using ole::VarArrayOf;
using ole::Variant;
using namespace sqltest;

namespace {

// The engine a parameterised test runs on. Every Engines test gets a fresh fixture on each engine.
enum class Engine { SQLite, PostgreSQL };

// Gives each instantiation a readable suffix, so a failure names its engine.
std::string EngineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// A connection to a fresh fixture on one engine.
class Db {
public:
    // On SQLite the system file is created in the object's own folder. On PostgreSQL the shared
    // cluster is used, and CreateFixture drops and recreates the tables there, so each test starts
    // from the same rows. The connection is opened before the fixture is built.
    explicit Db(Engine engine) : conn(nullptr) {
        conn.SetName("ADO1");
        if (engine == Engine::SQLite) {
            conn.SetConnectionString("Provider=SQLite;Data Source=" + dir.File("system.db") +
                                     ";Create=True");
        } else {
            conn.SetConnectionString(PgCluster::Get()->ConnectionString());
        }
        conn.SetLoginPrompt(false);
        conn.Open();
        CreateFixture(conn);
    }
    // `dir` is declared before `conn`, so it already exists when the constructor builds the file
    // path. Members are destroyed in reverse order, so the folder outlives the connection that
    // holds its file.
    testing_support::TempDir dir;
    TADOConnection conn;
};

// "kind:value" texts of a result, rows sorted (UNION gives no order): equal texts mean the
// same values of the same kinds.
std::vector<std::string> Texts(const Variant& rows) {
    // A result that is not an array, as when there are no rows, gives an empty list, which matches
    // an expected {}.
    std::vector<std::string> out;
    if (!rows.IsArray()) return out;
    for (int r = 0; r < ole::VarArrayLength(rows); ++r) {
        std::string line;
        const Variant& row = rows[r];
        for (int c = 0; c < ole::VarArrayLength(row); ++c) {
            const Variant& v = row[c];
            // Each value becomes its kind's name, ':', its text and '|'. Dates print as "<date>",
            // so rows holding times still compare equal.
            line += ole::VarTypeAsText(v.BaseType()) + ":" +
                    (v.BaseType() == ole::varDate ? std::string("<date>") : ole::VarToStr(v)) + "|";
        }
        out.push_back(line);
    }
    // Sorting makes the list independent of row order.
    std::sort(out.begin(), out.end());
    return out;
}

struct SqlCase {
    const char* Name;
    std::string Sql; // "$$" resolved
    const char* Fields;
    db::TSqlParams Params;
    // Built with Line, so expected rows go through the same formatting as results.
    std::vector<std::string> Expected; // as Texts gives them
};

// Wraps one row's values in a variant array.
Variant Row(std::initializer_list<Variant> items) {
    return VarArrayOf(items);
}
// Formats a single row exactly as Texts formats a result row, by wrapping it in a one-row result.
std::string Line(std::initializer_list<Variant> items) {
    return Texts(VarArrayOf({Row(items)})).front();
}

// Every statement the job and its framework send, exactly as they send them.
std::vector<SqlCase> SystemSql() {
    // "$$" is resolved first, then the leading and trailing spaces of the statement are trimmed.
    // MC005 and MD004 are bound from the case's parameters.
    const std::string notices =
        rtl::Trim(CompanySql(" SELECT MD001, MD002, MD003, MD006, ISNULL(MD007, '') MD007  FROM "
                             "$$TMCMD  LEFT JOIN $$TMCMC ON MC001 = MD001 AND MC002 = MD002  "
                             "WHERE UPPER(MC005) = :MC005  AND MD004 = :MD004 "));
    const std::string md007 = "<MD007><Receiver><R1 ID=\"U1\"/></Receiver><Title "
                              "Value=\"Done\"/></MD007>||Body [**********]||extra";
    // Expected receivables rows in the order of kReceivablesFields: category, type, number, date,
    // due date, currency, rate, open balance, local balance. Each case below lists the subset its
    // conditions should keep.
    const std::string inv1 =
        Line({"61", "61", "0001", "20260105", "20260205", "USD", 30.5, 79.75, 2380.0});
    const std::string inv2 =
        Line({"61", "61", "0002", "20260310", "20260410", "USD", 31.0, 210.0, 6300.0});
    const std::string inv5 =
        Line({"61", "61", "0005", "20260111", "20260211", "NTD", 1.0, 70.0, 70.0});
    const std::string adv1 =
        Line({"6A", "6A", "0001", "20260201", "20260301", "USD", 30.0, 25.0, 750.0});
    const std::string adv2 =
        Line({"6A", "6A", "0002", "20261201", "20261231", "USD", 30.0, 40.0, 1200.0});
    // The date condition keeps documents up to that day: 20260301 drops inv2 (20260310) and adv2
    // (20261201). Every condition together drops the NTD document inv5. The quoted customer
    // matches the row of "O'Neil", while the hostile code matches nothing. A day without rows
    // numbers from 000001, and a day with rows continues after the highest number found.
    return {
        {"notice lines",
         notices,
         "MD001,MD002,MD003,MD006,MD007",
         {{"MC005", "WODB57"}, {"MD004", "6"}},
         {Line({"N1", "01", "1", "Y", md007}), Line({"N1", "01", "2", "Y", ""})}},
        {"notice number, first of the day",
         NoticeSequenceSql("20260613"),
         "SEQX",
         {},
         {Line({"20260613000001"})}},
        {"notice number after both tables",
         NoticeSequenceSql("20260612"),
         "SEQX",
         {},
         {Line({"20260612000008"})}},
        {"portal start",
         "SELECT MA003 FROM KTRINTMA WHERE MA001='StartupPortal' ",
         "MA003",
         {},
         {Line({"http://portal.example/start"})}},
        {"portal ws",
         "SELECT MA003 FROM KTRINTMA WHERE MA001='Portal WS' ",
         "MA003",
         {},
         {Line({"http://portal.example/ws"})}},
        {"AR parameters",
         CompanySql("SELECT MA017,MQ002,MA008 FROM $$ACRMA LEFT JOIN $$CMSMQ ON "
                    "MQ001=MA017 "),
         "MA017,MQ002,MA008 ",
         {},
         {Line({"6Z", "坏账损失", "Y"})}},
        {"pending, customer with one",
         CompanySql("SELECT COUNT(*) AS ISHAVE FROM $$ACRTN WHERE TN019='N' AND TN004='1' AND "
                    "TN009=" +
                    db::sql::QuotedStr("C002")),
         "ISHAVE",
         {},
         {Line({1})}},
        {"pending, customer without",
         CompanySql("SELECT COUNT(*) AS ISHAVE FROM $$ACRTN WHERE TN019='N' AND TN004='1' AND "
                    "TN009=" +
                    db::sql::QuotedStr("C001")),
         "ISHAVE",
         {},
         {Line({0})}},
        {"pending, earlier line",
         CompanySql("SELECT COUNT(*) AS ISHAVE FROM $$ACRTN WHERE TN019='N' AND TN004='1' "),
         "ISHAVE",
         {},
         {Line({1})}},
        {"receivables, customer only",
         CompanySql(ReceivablesSql("C001", "", "", "", "")),
         kReceivablesFields,
         {},
         {inv1, inv2, inv5, adv1, adv2}},
        {"receivables, up to a date",
         CompanySql(ReceivablesSql("C001", "", "", "", "20260301")),
         kReceivablesFields,
         {},
         {inv1, inv5, adv1}},
        {"receivables, every condition",
         CompanySql(ReceivablesSql("C001", "D01", "S01", "USD", "20261231")),
         kReceivablesFields,
         {},
         {inv1, inv2, adv1, adv2}},
        {"receivables, quoted customer",
         CompanySql(ReceivablesSql("O'Neil", "", "", "", "")),
         kReceivablesFields,
         {},
         {Line({"61", "61", "0006", "20260112", "20260212", "NTD", 1.0, 9.0, 9.0})}},
        {"receivables, hostile customer",
         CompanySql(ReceivablesSql("X' OR '1'='1", "", "", "", "")),
         kReceivablesFields,
         {},
         {}},
        {"currency decimals",
         CompanySql("SELECT A.MF004 AS MF004Y,B.MF004 AS MF004B FROM $$CMSMF A,$$CMSMF B WHERE "
                    "A.MF001=" +
                    db::sql::QuotedStr("USD") + " AND B.MF001=" + db::sql::QuotedStr("NTD")),
         "MF004Y,MF004B",
         {},
         {Line({2, 0})}},
    };
}

class Engines : public testing::TestWithParam<Engine> {
protected:
    // A skip in SetUp returns before Db is built, so no PostgreSQL connection is attempted without
    // a cluster.
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL && !PgCluster::Get())
            GTEST_SKIP() << "PostgreSQL tests skipped: " << PgCluster::Why();
        db = std::make_unique<Db>(GetParam());
    }
    TADOConnection& conn() { return db->conn; }
    std::unique_ptr<Db> db;
};

INSTANTIATE_TEST_SUITE_P(Sql, Engines, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         EngineName);

// Each case runs with its own field list and parameters and must give exactly its expected kinds
// and values.
TEST_P(Engines, SystemSqlRunsAsWrittenWithTheExpectedRowsAndKinds) {
    for (const SqlCase& c : SystemSql()) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Texts(conn().SelectRows(c.Sql, c.Fields, c.Params)), c.Expected);
    }
}

TEST_P(Engines, NoticeRowIsWrittenWithTheServerTime) {
    // Both tables the day's numbering reads are emptied, so the one row written below makes the
    // next number 000002.
    conn().Execute("DELETE FROM ADMTC");
    conn().Execute("DELETE FROM ADMTD");
    // GETDATE() must come back as a date value on both engines, not as text.
    const Variant now = conn().SelectRows(" SELECT GETDATE() DATEX ")[0][0];
    ASSERT_EQ(now.BaseType(), ole::varDate);
    EXPECT_NEAR(now.AsDate(), rtl::Now(), 1.0); // the server's clock, maybe another zone
    // A 17-digit stamp, whose first 8 digits are the day used for the sequence number.
    const std::string stamp = rtl::FormatDateTime("yyyymmddhhnnsszzz", now.AsDate());

    TADOQuery q(nullptr);
    q.SetConnection(&conn());
    q.SQL()->SetText(
        " INSERT INTO ADMTC (TC001, TC002, TC003, TC004, TC005, TC006, TC007, TC008, "
        "TC009,  COMPANY, CREATOR, CREATE_DATE, FLAG)  VALUES (:TC001, :TC002, :TC003, "
        ":TC004, :TC005, :TC006, :TC007, :TC008, :TC009,:COMPANY, :CREATOR, "
        ":CREATE_DATE, :FLAG) ");
    // The INSERT text names 13 distinct parameters, and each must be found.
    ASSERT_EQ(q.Parameters()->Count(), 13);
    const std::string seq = stamp.substr(0, 8) + "000001";
    const std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID='U1'/></Root>";
    // Each value is bound by name. FLAG is an integer, and the others are text, including the
    // GB2312 XML declaration and the Chinese title.
    for (auto [name, value] :
         std::initializer_list<std::pair<const char*, Variant>>{{"TC001", seq},
                                                                {"TC002", "U1"},
                                                                {"TC003", xml},
                                                                {"TC004", stamp},
                                                                {"TC005", "N"},
                                                                {"TC006", "完成"},
                                                                {"TC007", ""},
                                                                {"TC008", "Body"},
                                                                {"TC009", "4"},
                                                                {"COMPANY", "C1"},
                                                                {"CREATOR", "U1"},
                                                                {"CREATE_DATE", stamp},
                                                                {"FLAG", 1}})
        q.ParamByName(name)->SetValue(value);
    // ExecSQL returns the number of rows affected.
    EXPECT_EQ(q.ExecSQL(), 1);
    // The next number of the day continues from the row just written.
    const Variant next = conn().SelectRows(NoticeSequenceSql(stamp.substr(0, 8)), "SEQX");
    EXPECT_EQ(ole::VarToStr(next[0][0]), stamp.substr(0, 8) + "000002");
    // Reads the row back through parameter K. The XML with its quotes, the Chinese text and the
    // integer flag must come back with the same kinds and values.
    const Variant back = conn().SelectRows("SELECT TC003, TC006, FLAG FROM ADMTC WHERE TC001 = :K",
                                           "", {{"K", seq}});
    EXPECT_EQ(Texts(back), (std::vector<std::string>{Line({xml, "完成", 1})}));
}

TEST_P(Engines, QueryIsADataSetOverItsRows) {
    ktado::TKtADOQuery q(nullptr);
    q.SetName("Query2");
    q.SetConnection(&conn());
    // The receivables statement is wrapped as a derived table with the customer ":CUST" inside a
    // quoted literal. That makes it text rather than a parameter, so only MINIMUM is listed, and
    // no customer has that code, so no rows come back.
    q.SQL()->Add("SELECT TA002, TA0293031, TA003 FROM (");
    q.SQL()->Add(CompanySql(ReceivablesSql(":CUST", "", "", "", "")));
    q.SQL()->Add(") R WHERE TA0293031 > :MINIMUM ORDER BY TA002");
    // The customer's literal holds ":CUST" as text: only real parameters are listed.
    ASSERT_EQ(q.Parameters()->Count(), 1);
    // The lower-case name finds MINIMUM, so parameter names are matched without regard to case.
    q.ParamByName("minimum")->SetValue(30);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
    q.Close();

    // Replacing the text rebuilds the parameter list, and here :CUST is a real parameter.
    q.SQL()->SetText("SELECT TA002, (TA029+TA030-TA031) AS TA0293031, TA003, TA010 FROM "
                     "COMP01..ACRTA WHERE TA004 = :CUST AND TA025 = 'Y' ORDER BY TA002");
    q.ParamByName("CUST")->SetValue("C001");
    q.Open();
    // The computed balance column reports as float, and a field name in lower case finds TA002.
    EXPECT_EQ(q.FieldByName("TA0293031")->DataType(), db::TFieldType::ftFloat);
    EXPECT_EQ(q.FieldByName("ta002")->DataType(), db::TFieldType::ftString);
    std::vector<std::string> seen;
    for (q.First(); !q.Eof(); q.Next())
        seen.push_back(q.FieldByName("TA002")->AsString() + "=" +
                       q.FieldByName("TA0293031")->AsString());
    // Four of C001's documents have TA025='Y', in number order. A float with no fraction prints as
    // "210", without decimals.
    EXPECT_EQ(seen, (std::vector<std::string>{"0001=79.75", "0002=210", "0003=0", "0005=70"}));
    EXPECT_THROW(q.ParamByName("NOPE"), EADOError);

    ktado::TKtADOQuery cmd(nullptr);
    cmd.SetConnection(&conn());
    cmd.SQL()->SetText("UPDATE COMP01..ACRTA SET TA031 = TA031 + 1 WHERE TA004 = :CUST");
    cmd.ParamByName("CUST")->SetValue("C001");
    // The UPDATE has no TA025 condition, so it touches all five of C001's documents, one more than
    // the query above listed.
    EXPECT_EQ(cmd.ExecSQL(), 5);
    // Open on a statement that returns no rows throws.
    EXPECT_THROW(cmd.Open(), db::EDatabaseError); // no rows to show
    // Closing the connection closes its queries.
    conn().Close();
    EXPECT_FALSE(q.Active());
}

TEST_P(Engines, CodesHoldingQuotesStayValues) {
    const std::string hostile = "C001' OR '1'='1";
    TADOQuery q(nullptr);
    q.SetConnection(&conn());
    q.SQL()->SetText("SELECT MA001 FROM COMP01..COPMA WHERE MA001 = :CODE");
    // The same query is reused: it is closed before each new value is bound. The hostile code is
    // compared as one value and matches nothing, while "O'Neil" and "C001" each match their row.
    for (const std::string& code : {hostile, std::string("O'Neil"), std::string("C001")}) {
        q.Close();
        q.ParamByName("CODE")->SetValue(code);
        q.Open();
        EXPECT_EQ(q.RecordCount(), code == hostile ? 0 : 1) << code;
    }
    // A statement whose text leaves a quote open gets the engine's error, with the text.
    for (const std::string bad : {"SELECT 'abc FROM ADMTC", "SELECT [abc FROM ADMTC",
                                  "SELECT MA001 FROM COMP01..COPMA WHERE MA001 = 'O'Neil'"}) {
        try {
            conn().SelectRows(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const EADOError& e) {
            // The engine's error message must include the failing statement text.
            EXPECT_NE(e.Message().find(bad), std::string::npos) << e.Message();
        }
    }
    // A parameter without a value is an error naming it, not a NULL.
    EXPECT_THROW(conn().SelectRows("SELECT 1 AS X WHERE 1 = :MISSING"), EADOError);
}

TEST_P(Engines, TransactionsCommitOrRollBackAndDoNotNest) {
    // Counts ADMTD rows, so inserts can be checked after a rollback or commit.
    auto count = [&] {
        return conn().SelectRows("SELECT COUNT(*) AS N FROM ADMTD")[0][0].AsInteger();
    };
    const int before = count();
    // BeginTrans returns level 1, and a second BeginTrans while one is open throws.
    EXPECT_EQ(conn().BeginTrans(), 1);
    EXPECT_THROW(conn().BeginTrans(), EADOError);
    conn().Execute("INSERT INTO ADMTD (TD001, TD004) VALUES ('x', 'y')");
    conn().RollbackTrans();
    EXPECT_EQ(count(), before);
    conn().BeginTrans();
    conn().Execute("INSERT INTO ADMTD (TD001, TD004) VALUES ('x', 'y')");
    conn().CommitTrans();
    EXPECT_EQ(count(), before + 1);
    // A commit with no open transaction throws.
    EXPECT_THROW(conn().CommitTrans(), EADOError);
}

TEST_P(Engines, DefaultDatabaseFindsCompanyTablesWithoutPrefix) {
    // The connection is closed first, so the next statement opens it with the company database as
    // its default.
    conn().Close();
    conn().SetDefaultDatabase(kCompany);
    // ACRMA without a prefix resolves to the company table. KTRINTMA still gives the system
    // table's 2 rows.
    EXPECT_EQ(Texts(conn().SelectRows("SELECT MA008 FROM ACRMA")),
              (std::vector<std::string>{Line({"Y"})}));
    // System tables still come first.
    EXPECT_EQ(conn().SelectRows("SELECT COUNT(*) AS N FROM KTRINTMA")[0][0].AsInteger(), 2);
}

// With an empty field list every column comes back, and the two engines must agree on every value
// and its kind for each statement.
TEST(SqlBothEngines, SameRowsOfTheSameKinds) {
    if (!PgCluster::Get()) GTEST_SKIP() << "PostgreSQL tests skipped: " << PgCluster::Why();
    Db lite(Engine::SQLite), pg(Engine::PostgreSQL);
    for (const SqlCase& c : SystemSql()) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Texts(lite.conn.SelectRows(c.Sql, "", c.Params)),
                  Texts(pg.conn.SelectRows(c.Sql, "", c.Params)));
    }
}

// ---------------------------------------------------------------------------------------------
// SQLite files

std::string ErrorOf(TADOConnection& conn, const std::string& sql = "SELECT 1 AS X") {
    // Opens the connection and runs the statement, returning the message of the first EADOError
    // from either step, or "no error". Exceptions of other types pass through.
    try {
        conn.Open();
        conn.SelectRows(sql);
    } catch (const EADOError& e) {
        return e.Message();
    }
    return "no error";
}

// Options= reaches the server as its settings for the connection; a bad one fails the connect.
TEST(SqlPostgres, OptionsAreTheConnectionsServerSettings) {
    if (!PgCluster::Get()) GTEST_SKIP() << "PostgreSQL tests skipped: " << PgCluster::Why();
    TADOConnection conn(nullptr);
    // The options are in single quotes because they hold spaces and '='. Each "-c" becomes a
    // server setting that current_setting reads back.
    conn.SetConnectionString(PgCluster::Get()->ConnectionString() +
                             ";Options='-c work_mem=48MB -c statement_timeout=9s'");
    const Variant rows = conn.SelectRows("SELECT current_setting('work_mem') AS W, "
                                         "current_setting('statement_timeout') AS T");
    EXPECT_EQ(VarToStr(rows[0][0]), "48MB");
    EXPECT_EQ(VarToStr(rows[0][1]), "9s");
    TADOConnection bad(nullptr);
    // An invalid value fails the connection itself, and the message names the setting.
    bad.SetConnectionString(PgCluster::Get()->ConnectionString() + ";Options=-c work_mem=lots");
    const std::string message = ErrorOf(bad);
    EXPECT_NE(message.find("cannot connect"), std::string::npos) << message;
    EXPECT_NE(message.find("work_mem"), std::string::npos) << message;
}

TEST(SqliteFiles, ProblemsWithAFileNameTheFile) {
    testing_support::TempDir dir;
    TADOConnection conn(nullptr);

    // Without Create=True a missing file is an error naming the file, and nothing is created.
    conn.SetConnectionString("Provider=SQLite;Data Source=" + dir.File("missing.db"));
    EXPECT_NE(ErrorOf(conn).find(dir.File("missing.db") + "': the file does not exist"),
              std::string::npos);

    // 4096 bytes of 'x' are not an SQLite file. The error names the file and says it is not a
    // database.
    testing_support::WriteFile(dir.File("junk.db"), std::string(4096, 'x'));
    conn.SetConnectionString("Provider=SQLite;Data Source=" + dir.File("junk.db"));
    const std::string junk = ErrorOf(conn);
    EXPECT_NE(junk.find(dir.File("junk.db")), std::string::npos) << junk;
    EXPECT_NE(junk.find("not a database"), std::string::npos) << junk;

    // The system file is created once with Create=True, then reopened without it for the checks
    // that follow.
    const std::string sys = dir.File("system.db");
    conn.SetConnectionString("Provider=SQLite;Data Source=" + sys + ";Create=True");
    conn.Execute("CREATE TABLE T (A INTEGER)");
    conn.SetConnectionString("Provider=SQLite;Data Source=" + sys);
    // A company database whose file is not there is not created empty.
    const std::string company = ErrorOf(conn, "SELECT * FROM NOSUCH..T");
    EXPECT_NE(company.find("company database 'NOSUCH' not found: " + dir.File("NOSUCH.db")),
              std::string::npos)
        << company;
    EXPECT_FALSE(std::filesystem::exists(dir.File("NOSUCH.db")));
    // A name cannot lead out of the folder.
    EXPECT_NE(ErrorOf(conn, "SELECT * FROM [../x]..T").find("'../x' is not a company database"),
              std::string::npos);
    // A company file holding junk gives an error that names its path.
    testing_support::WriteFile(dir.File("BAD.db"), std::string(4096, 'x'));
    const std::string bad = ErrorOf(conn, "SELECT * FROM BAD..T");
    EXPECT_NE(bad.find(dir.File("BAD.db")), std::string::npos) << bad;
    conn.Close();

    // With Mode=Read a write fails, and the message names the file and says it is read-only.
    conn.SetConnectionString("Provider=SQLite;Data Source=" + sys + ";Mode=Read");
    const std::string ro = ErrorOf(conn, "INSERT INTO T VALUES (1)");
    EXPECT_NE(ro.find(sys), std::string::npos) << ro;
    EXPECT_NE(ro.find("readonly"), std::string::npos) << ro;
    conn.Close();

    // Another program holds the file locked.
    sqlite3* other = nullptr;
    // A second SQLite handle takes an exclusive lock on the system file. The short Busy Timeout
    // makes the open fail soon, with an error naming the file and the lock.
    ASSERT_EQ(sqlite3_open(sys.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    conn.SetConnectionString("Provider=SQLite;Data Source=" + sys + ";Busy Timeout=50");
    const std::string locked = ErrorOf(conn);
    EXPECT_NE(locked.find(sys), std::string::npos) << locked;
    EXPECT_NE(locked.find("locked"), std::string::npos) << locked;
    // Closing the other handle releases its lock.
    sqlite3_close(other);

    // An unknown provider is refused by name.
    conn.SetConnectionString("Provider=Oracle;Data Source=x");
    EXPECT_NE(ErrorOf(conn).find("Provider 'Oracle' is not known"), std::string::npos);
}

// A form resource makes the maker's connection and query with their settings.
class THolder : public vcl::TComponent {
    // A bare component registered with the class builder, so the form reader can create the
    // resource's root as THolder.
    RTL_DECLARE_CLASS(THolder, vcl::TComponent)
public:
    using vcl::TComponent::TComponent;
};

} // namespace

#include "platform/rtl/ClassBuilder.h"
namespace {
RTL_BEGIN_CLASS(THolder, vcl::TComponent)
RTL_END_CLASS

TEST(SqlResources, FormResourceMakesTheMakersConnectionAndQuery) {
    testing_support::TempDir dir;
    const std::string sys = dir.File("system.db");
    {
        TADOConnection c(nullptr);
        c.SetConnectionString("Provider=SQLite;Data Source=" + sys + ";Create=True");
        c.Execute("CREATE TABLE ADMTD (TD001 VARCHAR(14), TD004 VARCHAR(17))");
        c.Execute("INSERT INTO ADMTD VALUES ('20261212000001', '20261212')");
    }
    THolder holder(nullptr);
    // ADO1 has Connected = True, so it connects while the form is read. Query3 refers to ADO1 by
    // its name and declares the DAY parameter.
    const std::string text = "object Holder: THolder\n"
                             "  object ADO1: TKtADOConnection\n"
                             "    ConnectionString = 'Provider=SQLite;Data Source=" +
                             sys +
                             "'\n"
                             "    LoginPrompt = False\n"
                             "    Connected = True\n"
                             "  end\n"
                             "  object Query3: TKtADOQuery\n"
                             "    Connection = ADO1\n"
                             "    EnableBCD = False\n"
                             "    Parameters = <\n"
                             "      item\n"
                             "        Name = 'DAY'\n"
                             "        Size = 8\n"
                             "      end>\n"
                             "    SQL.Strings = (\n"
                             "      'SELECT TD001 FROM ADMTD'\n"
                             "      'WHERE TD004 = :DAY')\n"
                             "  end\n"
                             "end\n";
    // The reader creates both components under `holder`, which finds them by name.
    vcl::ReadFormResource(&holder, text, "Holder");
    auto* ado = static_cast<ktado::TKtADOConnection*>(holder.FindComponent("ADO1"));
    auto* q = static_cast<ktado::TKtADOQuery*>(holder.FindComponent("Query3"));
    ASSERT_TRUE(ado && q);
    EXPECT_STREQ(ado->ClassName(), "TKtADOConnection");
    EXPECT_TRUE(ado->Connected());
    EXPECT_FALSE(ado->LoginPrompt());
    EXPECT_EQ(q->Connection(), ado);
    // The declared DAY parameter takes its value, and the query returns the row written above.
    q->ParamByName("DAY")->SetValue("20261212");
    q->Open();
    EXPECT_EQ(q->FieldByName("TD001")->AsString(), "20261212000001");
}

} // namespace
