// The demo installation's databases on both engines: the tables and their rows, the step-2
// receivables and the pending write-off over the generated data, the stored passwords, the
// large-set generator and the refusals that keep other data safe.
#include "platform/db/ADODB.h"
#include "platform/rtl/SysUtils.h"
#include "suite/demo/DemoInstall.h"
#include "tests/sql/PgCluster.h"
#include "tests/sql/SqlFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

using db::TADOConnection;
using ole::Variant;

namespace {

// The engine a parameterised test runs on; every TEST_P of DemoDatabases builds and checks the
// same demo installation once on each.
enum class Engine { SQLite, PostgreSQL };

// Gives each instantiation a readable suffix, so a failing test names the engine it ran on, as in
// Demo/DemoDatabases.SomeTest/SQLite.
std::string EngineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// A fresh database of its own in the test cluster, as "Host=...;Database=...;User ID=...".
std::string FreshPgDatabase() {
    // The static counter gives each call in the process a new name (demo1, demo2, ...). The
    // database of that name is dropped first, so a leftover from an earlier run cannot bring its
    // tables into the test.
    static std::atomic<int> n{0};
    const std::string name = "demo" + std::to_string(++n);
    TADOConnection admin(nullptr);
    admin.SetConnectionString(sqltest::PgCluster::Get()->ConnectionString());
    admin.Execute("DROP DATABASE IF EXISTS " + name);
    admin.Execute("CREATE DATABASE " + name);
    std::string settings = sqltest::PgCluster::Get()->ConnectionString();
    settings = settings.substr(settings.find(';') + 1); // without the provider
    // The cluster string starts with the provider and names the postgres database. The provider is
    // cut at the first ';' and "Database=postgres" (17 characters) is replaced, so
    // "Provider=PostgreSQL;Host=h;Database=postgres;User ID=u" becomes "Host=h;Database=demo3;User
    // ID=u". The cluster string must contain that exact text.
    const size_t db = settings.find("Database=postgres");
    return settings.replace(db, 17, "Database=" + name);
}

// Each test gets its own temporary folder and a connection that stays closed until Connect. On
// PostgreSQL, SetUp skips with the cluster's reason when no test cluster is running.
class DemoDatabases : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL && !sqltest::PgCluster::Get())
            GTEST_SKIP() << "PostgreSQL tests skipped: " << sqltest::PgCluster::Why();
    }
    // Builds installation options for the current engine. On PostgreSQL each call creates a fresh
    // database, and `password` is appended as it stands to those settings, so it must start with
    // ';' as in ";Password=...". SQLite needs no server settings.
    demo::TDemoOptions Options(const std::string& password = {}) {
        demo::TDemoOptions o;
        o.Database = GetParam() == Engine::SQLite ? demo::TDemoDatabase::SQLite
                                                  : demo::TDemoDatabase::PostgreSQL;
        if (GetParam() == Engine::PostgreSQL) o.PgServer = FreshPgDatabase() + password;
        o.Data.PasswordIterations = 1000; // the format is the same; the tests stay quick
        return o;
    }
    // Through the server profile, as a service connects.
    void Connect(const demo::TDemoLayout& l) {
        // The system connection string is read back from the server profile the installation
        // wrote, so each test also checks that the profile leads to the right database.
        conn.SetConnectionString(demo::SystemConnectionString(l.ServerIni));
        conn.Open();
    }
    // "$$" is resolved to the company database before the statement runs; `fields` names the
    // columns to return, and empty asks for the statement's own.
    Variant Select(const std::string& sql, std::string_view fields = {}) {
        return conn.SelectRows(demo::CompanySql(sql), fields);
    }
    // For single-value queries such as COUNT(*): the first column of the first row is taken as
    // text and parsed, which throws if the text is not a number.
    int64_t Count(const std::string& sql) { return std::stoll(ole::VarToStr(Select(sql)[0][0])); }
    testing_support::TempDir dir;
    TADOConnection conn{nullptr};
};

// Each TEST_P below runs twice, once per engine, with the suffix from EngineName.
INSTANTIATE_TEST_SUITE_P(Demo, DemoDatabases, testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         EngineName);

TEST_P(DemoDatabases, InstallationHoldsEveryTableWithItsRowsAndNamesItInTheProfile) {
    const demo::TDemoLayout l = demo::CreateDemoInstallation(dir.Path(), Options());
    Connect(l);
    // Each demo table must have rows, and exactly as many as the generator reported in Data.Rows;
    // `at` throws if the generator did not report the table at all.
    for (const demo::TTableDef& t : demo::DemoTables()) {
        SCOPED_TRACE(t.Name);
        const int64_t rows =
            Count("SELECT COUNT(*) AS N FROM " + demo::QualifiedName(t, demo::kCompanyDB));
        EXPECT_GT(rows, 0);
        EXPECT_EQ(rows, l.Data.Rows.at(t.Name));
    }
    // With the default options COPMA gets 40 rows, and 4200 documents are split between ACRTA and
    // ACRTI, so only their sum is fixed.
    EXPECT_EQ(l.Data.Rows.at("COPMA"), 40);
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM $$ACRTA") +
                  Count("SELECT COUNT(*) AS N FROM $$ACRTI"),
              4200);
    // Some documents of each state and the three currencies, foreign ones with adjusted rates.
    for (const char* where : {"TA100='1'", "TA100='2'", "TA100='3'", "TA009='USD' AND TA058<>0",
                              "TA009='JPY' AND TA058<>0", "TA025='N'", "TA079='2'"})
        EXPECT_GT(Count(std::string("SELECT COUNT(*) AS N FROM $$ACRTA WHERE ") + where), 0)
            << where;
    // Each category code must occur on at least one document. The two tables are joined to CMSMQ
    // on their type column and the counts added, so a category may live in either table.
    for (const char* cat : {"61", "6A", "66", "6B"})
        EXPECT_GT(Count(std::string("SELECT COUNT(*) AS N FROM $$ACRTA LEFT JOIN $$CMSMQ ON "
                                    "MQ001=TA001 WHERE MQ003='") +
                        cat + "'") +
                      Count(std::string("SELECT COUNT(*) AS N FROM $$ACRTI LEFT JOIN $$CMSMQ ON "
                                        "MQ001=TI001 WHERE MQ003='") +
                            cat + "'"),
                  0)
            << cat;
    // What the job and the work center read first.
    EXPECT_EQ(ole::VarToStr(Select("SELECT MB002 FROM ADMMB WHERE MB001='WODB57'")[0][0]),
              "坏账处理作业");
    EXPECT_EQ(ole::VarToStr(Select("SELECT MC003 FROM KTRMC WHERE MC002='SYS003'")[0][0]), "RMB");
    // The AR parameter row joined to the name of its document type. The field list keeps its
    // trailing space, as the statement is sent.
    const Variant ar = Select("SELECT MA017,MQ002,MA008 FROM $$ACRMA LEFT JOIN $$CMSMQ ON "
                              "MQ001=MA017 ",
                              "MA017,MQ002,MA008 ");
    EXPECT_EQ(ole::VarToStr(ar[0][0]) + "|" + ole::VarToStr(ar[0][1]) + "|" +
                  ole::VarToStr(ar[0][2]),
              "6901|坏账损失单|Y");
    // A self-join of CMSMF returns the decimal places of two currencies in one row: 0 for JPY and
    // 2 for RMB.
    const Variant decimals =
        Select("SELECT A.MF004 AS MF004Y,B.MF004 AS MF004B FROM $$CMSMF A,$$CMSMF B WHERE "
               "A.MF001='JPY' AND B.MF001='RMB'",
               "MF004Y,MF004B");
    EXPECT_EQ(ole::VarToStr(decimals[0][0]) + "," + ole::VarToStr(decimals[0][1]), "0,2");

    // The profile must name the engine: on SQLite the full connection string with the system file
    // under Data/, on PostgreSQL only the database type. Lines end in CRLF, so the search includes
    // "\r\n".
    const std::string profile = testing_support::ReadFile(l.ServerIni);
    const std::string named =
        GetParam() == Engine::SQLite
            ? "MainConnectString=Provider=SQLite;Data Source=" + dir.Path() + "Data/Ranvel.db\r\n"
            : "MainDBType=POSTGRESQL\r\n";
    EXPECT_NE(profile.find(named), std::string::npos) << profile;
}

TEST_P(DemoDatabases, ReceivablesAnswerTheOpenDocumentsWithTheirBalancesAndThePendingCustomer) {
    const demo::TDemoLayout l = demo::CreateDemoInstallation(dir.Path(), Options());
    Connect(l);
    // Every customer's open documents, as step 2 lists them, against what was generated.
    size_t customers = 0;
    // For each customer with open documents, the step-2 statement with only the customer condition
    // must return exactly the generated documents. Rows are compared as sets of their first six
    // columns, so the row order does not matter.
    for (const auto& [customer, expected] : l.Data.OpenByCustomer) {
        SCOPED_TRACE(customer);
        const Variant rows =
            Select(sqltest::ReceivablesSql(customer, "", "", "", ""), sqltest::kReceivablesFields);
        ASSERT_EQ(ole::VarArrayLength(rows), static_cast<int>(expected.size()));
        std::set<std::string> want, got;
        for (const demo::TOpenDocument& d : expected)
            want.insert(d.Category + "|" + d.Type + "|" + d.Number + "|" + d.Date + "|" +
                        d.DueDate + "|" + d.Currency);
        for (int i = 0; i < ole::VarArrayLength(rows); ++i) {
            const Variant& r = rows[i];
            std::string key;
            for (int c = 0; c < 6; ++c)
                key += (c ? "|" : "") + ole::VarToStr(r[c]);
            got.insert(key);
            // The generated document with the row's type and number supplies the expected rate and
            // balances. They are compared exactly, since the database must hand back the values
            // that were written.
            const auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& d) {
                return d.Type == ole::VarToStr(r[1]) && d.Number == ole::VarToStr(r[2]);
            });
            ASSERT_NE(it, expected.end()) << key;
            const double rate = r[6].AsDouble(), balance = r[7].AsDouble(), local = r[8].AsDouble();
            EXPECT_EQ(rate, it->Rate) << key;
            EXPECT_EQ(balance, it->Balance) << key;
            EXPECT_EQ(local, it->LocalBalance) << key;
            // The local balance is the open amount at the (adjusted) rate, up to the cents
            // each local column was rounded to.
            EXPECT_GT(balance, 0) << key;
            EXPECT_NEAR(local, balance * rate, 0.016) << key;
        }
        EXPECT_EQ(got, want);
        ++customers;
    }
    // At least 35 customers must have open documents, so the loop above cannot pass by running
    // over an empty or nearly empty map.
    EXPECT_GE(customers, 35u);

    // The pending write-off: the one customer with an unconfirmed bad-debt document.
    auto pending = [&](const std::string& customer) {
        // Counts one customer's documents with TN019='N' and TN004='1', the pending check also
        // listed among the job's statements in the engine tests.
        return Count("SELECT COUNT(*) AS ISHAVE FROM $$ACRTN WHERE TN019='N' AND TN004='1' AND "
                     "TN009=" +
                     db::sql::QuotedStr(customer));
    };
    EXPECT_EQ(pending(demo::kPendingCustomer), 1);
    EXPECT_EQ(pending("C0023"), 0); // its write-off is confirmed
    EXPECT_EQ(pending("C0001"), 0);
    // Without the customer condition exactly one such document exists in all the data, so the
    // pending customer is the only one.
    EXPECT_EQ(Count("SELECT COUNT(*) AS ISHAVE FROM $$ACRTN WHERE TN019='N' AND TN004='1' "), 1);
    // The pending document's lines are documents of that customer.
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM $$ACRTO JOIN $$ACRTN ON TN001=TO001 AND "
                    "TN002=TO002 JOIN $$ACRTA ON TA001=TO005 AND TA002=TO006 WHERE TN019='N' "
                    "AND TA004=TN009"),
              3);
}

TEST_P(DemoDatabases, PasswordsAreSaltedPbkdf2HashesThatVerify) {
    // The server's own password travels scrambled in the profile and comes back whole (the
    // test cluster trusts its socket, so any password connects).
    const demo::TDemoLayout l =
        demo::CreateDemoInstallation(dir.Path(), Options(";Password='p;w\"d'"));
    Connect(l);
    // Only PostgreSQL writes a password into the profile. Its plain text must not appear in the
    // file, yet parsing the system connection string must give it back exactly.
    if (GetParam() == Engine::PostgreSQL) {
        const std::string profile = testing_support::ReadFile(l.ServerIni);
        EXPECT_EQ(profile.find("p;w"), std::string::npos) << profile;
        EXPECT_EQ(db::sql::ParseConnectionString(demo::SystemConnectionString(l.ServerIni))
                      .Get("Password"),
                  "p;w\"d");
    }
    const Variant users = Select("SELECT MA001, MA004 FROM KTRMA", "MA001,MA004");
    // One stored row per demo user, no more.
    ASSERT_EQ(ole::VarArrayLength(users), static_cast<int>(demo::DemoUsers().size()));
    std::set<std::string> salts;
    for (const demo::TDemoUser& u : demo::DemoUsers()) {
        SCOPED_TRACE(u.ID);
        std::string stored;
        // A linear search by user ID. A user missing from KTRMA leaves `stored` empty, which then
        // fails the part count below.
        for (int i = 0; i < ole::VarArrayLength(users); ++i)
            if (ole::VarToStr(users[i][0]) == u.ID) stored = ole::VarToStr(users[i][1]);
        // The stored text must not contain the plain password anywhere.
        EXPECT_EQ(stored.find(u.Password), std::string::npos);
        // pbkdf2-sha256$1000$<salt>$<hash>: recomputed here with OpenSSL itself.
        const std::vector<std::string> parts = [&] {
            // Splits on every '$' and keeps empty pieces: "a$$b" gives three parts, and a trailing
            // '$' gives an empty last part.
            std::vector<std::string> p;
            size_t s = 0, e;
            while ((e = stored.find('$', s)) != std::string::npos) {
                p.push_back(stored.substr(s, e - s));
                s = e + 1;
            }
            p.push_back(stored.substr(s));
            return p;
        }();
        ASSERT_EQ(parts.size(), 4u) << stored;
        EXPECT_EQ(parts[0], "pbkdf2-sha256");
        EXPECT_EQ(parts[1], "1000");
        // The salt is 32 hex digits, that is 16 bytes, decoded two digits at a time.
        ASSERT_EQ(parts[2].size(), 32u);
        std::string salt;
        for (size_t i = 0; i < parts[2].size(); i += 2)
            salt += static_cast<char>(std::stoi(parts[2].substr(i, 2), nullptr, 16));
        // Recomputes PBKDF2-HMAC-SHA256 over the decoded salt with 1000 iterations and a 32-byte
        // output; PKCS5_PBKDF2_HMAC returns 1 on success.
        unsigned char hash[32];
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(u.Password, static_cast<int>(std::strlen(u.Password)),
                                    reinterpret_cast<const unsigned char*>(salt.data()),
                                    static_cast<int>(salt.size()), 1000, EVP_sha256(), 32, hash),
                  1);
        // The 32 bytes as lower-case hex, 64 digits, must equal the stored hash part exactly.
        std::string hex;
        for (unsigned char c : hash) {
            char b[3];
            std::snprintf(b, sizeof b, "%02x", c);
            hex += b;
        }
        EXPECT_EQ(parts[3], hex);
        EXPECT_TRUE(demo::VerifyPassword(u.Password, stored));
        // The same password with one extra character must fail.
        EXPECT_FALSE(demo::VerifyPassword(std::string(u.Password) + "x", stored));
        salts.insert(parts[2]);
    }
    // Every user has a different salt text.
    EXPECT_EQ(salts.size(), demo::DemoUsers().size()); // one salt per user
}

TEST_P(DemoDatabases, LargeSetsHaveExactlyTheCountAskedFor) {
    demo::TDemoOptions o = Options();
    // A small base set keeps the installation quick, while the bulk customer gets 1234 documents
    // of its own.
    o.Data.Invoices = 30;
    o.Data.OtherDocuments = 10;
    o.BulkDocuments = 1234;
    const demo::TDemoLayout l = demo::CreateDemoInstallation(dir.Path(), o);
    Connect(l);
    const std::string bulk = db::sql::QuotedStr(demo::kBulkCustomer);
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM $$ACRTA WHERE TA004=" + bulk), 1234);
    // More of them later: the numbers continue, nothing clashes.
    EXPECT_EQ(demo::AddBulkDocuments(conn, 766), 766);
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM $$ACRTA WHERE TA004=" + bulk), 2000);
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM $$COPMA WHERE MA001=" + bulk), 1);
    const Variant rows =
        Select(sqltest::ReceivablesSql(demo::kBulkCustomer, "", "", "", ""), "TA0293031");
    EXPECT_EQ(ole::VarArrayLength(rows), 2000); // all open
    EXPECT_EQ(demo::AddBulkDocuments(conn, 0), 0);
}

TEST(DemoSafety, AnotherPostgresDatabaseIsRefusedUntouchedAndSqliteFilesAreKept) {
    // SQLite: a second run keeps the first run's files as .bak.
    testing_support::TempDir dir;
    demo::TDemoOptions o;
    o.Database = demo::TDemoDatabase::SQLite;
    // One iteration is enough here, since no password is checked.
    o.Data.PasswordIterations = 1;
    o.Data.Invoices = 5;
    o.Data.OtherDocuments = 5;
    demo::CreateDemoInstallation(dir.Path(), o);
    // A second installation into the same folder reports both replaced files, system file first,
    // and leaves the first run's system file as a .bak beside it.
    const demo::TDemoLayout again = demo::CreateDemoInstallation(dir.Path(), o);
    EXPECT_EQ(again.Replaced,
              (std::vector<std::string>{dir.File("Data/Ranvel.db"), dir.File("Data/COMP01.db")}));
    EXPECT_TRUE(std::filesystem::exists(dir.File("Data/Ranvel.db.bak")));

    if (!sqltest::PgCluster::Get())
        GTEST_SKIP() << "PostgreSQL part skipped: " << sqltest::PgCluster::Why();
    // The fresh database first gets a table that does not belong to the demo, holding one row.
    const std::string settings = FreshPgDatabase();
    TADOConnection conn(nullptr);
    conn.SetConnectionString("Provider=PostgreSQL;" + settings);
    conn.Execute("CREATE TABLE ledger (id INTEGER)");
    conn.Execute("INSERT INTO ledger VALUES (7)");
    testing_support::TempDir other;
    o.Database = demo::TDemoDatabase::PostgreSQL;
    o.PgServer = settings;
    // The installation must throw EInOutError with this message. If it returns normally instead,
    // the test fails.
    try {
        demo::CreateDemoInstallation(other.Path(), o);
        ADD_FAILURE() << "a database holding other tables was accepted";
    } catch (const rtl::EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("holds tables and no demo installation"),
                  std::string::npos)
            << e.what();
    }
    // Afterwards the foreign row is unchanged and public holds only that one table, so the refused
    // installation neither created nor dropped anything.
    EXPECT_EQ(ole::VarToStr(conn.SelectRows("SELECT id FROM ledger")[0][0]), "7");
    EXPECT_EQ(ole::VarToStr(conn.SelectRows("SELECT COUNT(*) AS N FROM information_schema.tables "
                                            "WHERE table_schema='public'")[0][0]),
              "1");
}

TEST(DemoPasswords, MalformedStoredTextsNeverVerify) {
    // Ten iterations keep the hashing quick.
    const std::string good = demo::HashPassword("s3cret", 10);
    EXPECT_TRUE(demo::VerifyPassword("s3cret", good));
    // Hashing the same password twice must give different texts.
    EXPECT_NE(demo::HashPassword("s3cret", 10), good); // a fresh salt each time
    // Each malformed text must fail verification: empty, plain text, empty salt and hash, another
    // algorithm name, zero or non-numeric iterations, a hash one digit short, non-hex digits and
    // an extra section. "pbkdf2-sha256" has 13 characters and "pbkdf2-sha256$10" has 16, so
    // substr(13) and substr(16) keep the rest of the good text after the replaced part.
    for (const std::string& bad :
         {std::string(), std::string("s3cret"), std::string("pbkdf2-sha256$10$$"),
          "pbkdf2-sha1" + good.substr(13), "pbkdf2-sha256$0" + good.substr(16),
          "pbkdf2-sha256$x" + good.substr(16), good.substr(0, good.size() - 1),
          good.substr(0, good.size() - 2) + "zz", good + "$00"})
        EXPECT_FALSE(demo::VerifyPassword("s3cret", bad)) << bad;
    // Hashing with zero iterations is refused with an exception rather than producing a text.
    EXPECT_THROW(demo::HashPassword("x", 0), rtl::Exception);
}

} // namespace
