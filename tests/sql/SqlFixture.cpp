/*
 * Builds the shared SQL test data and the query texts that tests run against it. CreateFixture
 * opens the connection; on PostgreSQL it also drops and recreates the kCompany schema. It then
 * creates the demo tables and inserts kRows in one transaction. Each statement, with its $$ table
 * names, goes through CompanySql with kCompany before it runs, so the same MS SQL text serves
 * every engine. AddOpenDocuments bulk-loads extra open invoices, and ReceivablesSql and
 * NoticeSequenceSql build the queries whose results the tests check against these rows.
 */
#include "tests/sql/SqlFixture.h"

#include "platform/db/SqlDialect.h"
#include "suite/demo/DemoSchema.h"

namespace sqltest {

using ole::Variant;

namespace {

// Rows of the fixture, as MS SQL statements (they go through the adapter like any other).
const char* const kRows[] = {
    "INSERT INTO KTRINTMA (MA001, MA003) VALUES ('StartupPortal', 'http://portal.example/start')",
    "INSERT INTO KTRINTMA (MA001, MA003) VALUES ('Portal WS', 'http://portal.example/ws')",
    "INSERT INTO $$TMCMC (MC001, MC002, MC005) VALUES ('N1', '01', 'wodb57')",
    "INSERT INTO $$TMCMC (MC001, MC002, MC005) VALUES ('N2', '01', 'OTHER')",
    "INSERT INTO $$TMCMD (MD001, MD002, MD003, MD004, MD006, MD007) VALUES ('N1', '01', '1', '6', "
    "'Y', "
    "'<MD007><Receiver><R1 ID=\"U1\"/></Receiver><Title Value=\"Done\"/></MD007>||Body "
    "[**********]||extra')",
    "INSERT INTO $$TMCMD (MD001, MD002, MD003, MD004, MD006, MD007) VALUES ('N1', '01', '2', '6', "
    "'Y', NULL)",
    "INSERT INTO $$TMCMD (MD001, MD002, MD003, MD004, MD006, MD007) VALUES ('N1', '01', '3', '5', "
    "'Y', 'kind five')",
    "INSERT INTO $$TMCMD (MD001, MD002, MD003, MD004, MD006, MD007) VALUES ('N2', '01', '4', '6', "
    "'Y', 'other program')",
    "INSERT INTO $$ACRMA (MA001, MA017, MA008) VALUES ('1', '6Z', 'Y')",
    "INSERT INTO $$CMSMQ (MQ001, MQ002, MQ003) VALUES ('61', '销售发票', '61')",
    "INSERT INTO $$CMSMQ (MQ001, MQ002, MQ003) VALUES ('6A', '预开发票', '6A')",
    "INSERT INTO $$CMSMQ (MQ001, MQ002, MQ003) VALUES ('6Z', '坏账损失', '6Z')",
    "INSERT INTO $$COPMA (MA001, MA002) VALUES ('C001', '华东贸易')",
    "INSERT INTO $$COPMA (MA001, MA002) VALUES ('O''Neil', 'O''Neil Ltd')",
    "INSERT INTO $$CMSMV (MV001, MV002) VALUES ('S01', 'Lin')",
    "INSERT INTO $$CMSME (ME001, ME002) VALUES ('D01', 'Sales')",
    "INSERT INTO $$CMSMF (MF001, MF004) VALUES ('NTD', 0)",
    "INSERT INTO $$CMSMF (MF001, MF004) VALUES ('USD', 2)",
    "INSERT INTO $$ACRTN (TN001, TN002, TN004, TN009, TN019) VALUES ('6Z', '001', '1', 'C002', "
    "'N')",
    "INSERT INTO $$ACRTN (TN001, TN002, TN004, TN009, TN019) VALUES ('6Z', '002', '1', 'C001', "
    "'Y')",
    // C001: two open invoices, one settled, one unconfirmed, one of another department.
    "INSERT INTO $$ACRTA (TA001, TA002, TA003, TA004, TA005, TA009, TA010, TA020, TA025, TA029, "
    "TA030, TA031, TA041, TA042, TA058, TA059, TA070, TA079, TA098, TA100) VALUES ('61', '0001', "
    "'20260105', 'C001', 'S01', 'USD', 30.5, "
    "'20260205', 'Y', 100, 5, 25.25, 3000, 150, 0, 0, 'D01', '1', 770, '1')",
    "INSERT INTO $$ACRTA (TA001, TA002, TA003, TA004, TA005, TA009, TA010, TA020, TA025, TA029, "
    "TA030, TA031, TA041, TA042, TA058, TA059, TA070, TA079, TA098, TA100) VALUES ('61', '0002', "
    "'20260310', 'C001', 'S01', 'USD', 30.5, "
    "'20260410', 'Y', 200, 10, 0, 6000, 300, 31, 0, 'D01', '1', 0, '1')",
    "INSERT INTO $$ACRTA (TA001, TA002, TA003, TA004, TA005, TA009, TA010, TA020, TA025, TA029, "
    "TA030, TA031, TA041, TA042, TA058, TA059, TA070, TA079, TA098, TA100) VALUES ('61', '0003', "
    "'20260110', 'C001', 'S01', 'USD', 30.5, "
    "'20260210', 'Y', 50, 0, 50, 1500, 0, 0, 0, 'D01', '1', 1500, '1')",
    "INSERT INTO $$ACRTA (TA001, TA002, TA003, TA004, TA005, TA009, TA010, TA020, TA025, TA029, "
    "TA030, TA031, TA041, TA042, TA058, TA059, TA070, TA079, TA098, TA100) VALUES ('61', '0004', "
    "'20260110', 'C001', 'S01', 'USD', 30.5, "
    "'20260210', 'N', 50, 0, 0, 1500, 0, 0, 0, 'D01', '1', 0, '1')",
    "INSERT INTO $$ACRTA (TA001, TA002, TA003, TA004, TA005, TA009, TA010, TA020, TA025, TA029, "
    "TA030, TA031, TA041, TA042, TA058, TA059, TA070, TA079, TA098, TA100) VALUES ('61', '0005', "
    "'20260111', 'C001', 'S01', 'NTD', 1, "
    "'20260211', 'Y', 70, 0, 0, 70, 0, 0, 0, 'D02', '1', 0, '1')",
    "INSERT INTO $$ACRTA (TA001, TA002, TA003, TA004, TA005, TA009, TA010, TA020, TA025, TA029, "
    "TA030, TA031, TA041, TA042, TA058, TA059, TA070, TA079, TA098, TA100) VALUES ('61', '0006', "
    "'20260112', 'O''Neil', 'S01', 'NTD', 1, "
    "'20260212', 'Y', 9, 0, 0, 9, 0, 0, 0, 'D01', '1', 0, '1')",
    "INSERT INTO $$ACRTI (TI001, TI002, TI003, TI004, TI005, TI006, TI007, TI008, TI010, TI013, "
    "TI015, TI016, TI017, TI018, TI026, TI029, TI031, TI032) VALUES ('6A', '0001', '20260201', "
    "'C001', 'S01', 'D01', 'USD', 30, "
    "'20260301', 'Y', 40, 1200, 15, 450, 0, '1', '1', 0)",
    "INSERT INTO $$ACRTI (TI001, TI002, TI003, TI004, TI005, TI006, TI007, TI008, TI010, TI013, "
    "TI015, TI016, TI017, TI018, TI026, TI029, TI031, TI032) VALUES ('6A', '0002', '20261201', "
    "'C001', 'S01', 'D01', 'USD', 30, "
    "'20261231', 'Y', 40, 1200, 0, 0, 0, '1', '1', 0)",
    "INSERT INTO ADMTD (TD001, TD004) VALUES ('20260612000007', '20260612083000000')",
    "INSERT INTO ADMTC (TC001, TC004, FLAG) VALUES ('20260612000003', '20260612080000000', 1)",
};

} // namespace

std::string CompanySql(std::string_view sql) {
    return demo::CompanySql(sql, kCompany);
}

void CreateFixture(db::TADOConnection& conn) {
    // The connection is opened before Dialect() is read, and the schema must exist before
    // CreateDemoSchema builds tables in it; CASCADE clears any tables left by an earlier run.
    conn.Open();
    const bool pg = conn.Dialect() == db::sql::TSqlEngine::PostgreSQL;
    if (pg) {
        conn.Execute(std::string("DROP SCHEMA IF EXISTS ") + kCompany + " CASCADE");
        conn.Execute(std::string("CREATE SCHEMA ") + kCompany);
    }
    demo::CreateDemoSchema(conn, kCompany);
    // All fixture rows go in under one transaction, committed once after the last insert.
    conn.BeginTrans();
    for (const char* row : kRows)
        conn.Execute(CompanySql(row));
    conn.CommitTrans();
}

void AddOpenDocuments(db::TADOConnection& conn, const std::string& customer, int count) {
    // One statement that counts on the engine's side: row-by-row inserts of 100,000 documents
    // would be most of a benchmark's setup time over a socket. Numbers follow those there.
    const Variant base = conn.SelectRows(CompanySql("SELECT COUNT(*) AS N FROM $$ACRTA"))[0][0];
    // TA029 cycles through 100 to 1099 by I % 1000; COUNT, CUST and BASE are bound as named
    // parameters.
    conn.Execute(
        CompanySql("INSERT INTO $$ACRTA (TA001, TA002, TA003, TA004, TA005, TA009, TA010, TA020, "
                   "TA025, TA029, TA030, TA031, TA041, TA042, TA058, TA059, TA070, TA079, TA098, "
                   "TA100) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL "
                   "SELECT I + 1 FROM N WHERE I < :COUNT) "
                   "SELECT '61', 'B' || CAST(1000000000 + :BASE + I AS VARCHAR(10)), '20250115', "
                   ":CUST, 'S01', 'USD', 30.5, '20250215', 'Y', 100 + (I % 1000), 5, "
                   "1.25, 3000, 150, 0, 0, 'D01', '1', 0, '1' FROM N"),
        {{"COUNT", count}, {"CUST", customer}, {"BASE", base}});
}

// Builds a UNION of open ACRTA invoices and open ACRTI documents under the same column aliases.
// Each filter is added only when its argument is non-empty and its value goes through QuotedStr.
// UNION, not UNION ALL, drops rows that are identical across both parts.
std::string ReceivablesSql(const std::string& customer, const std::string& department,
                           const std::string& salesperson, const std::string& currency,
                           const std::string& date) {
    using db::sql::QuotedStr;
    // For fixture invoice 0001, TA0293031 is 100+5-25.25 = 79.75 and TA0414259 is 3000+150+0-770 =
    // 2380; TA010058 is 30.5 because TA058 is 0, while 0002 shows 31 from its TA058.
    std::string s =
        "SELECT MQ003,TA001,TA002,TA003,TA020,TA009,(CASE TA058 WHEN 0 THEN TA010 ELSE TA058 "
        "END ) AS TA010058,(TA029+TA030-TA031) AS TA0293031,(TA041+TA042+TA059-TA098) AS "
        "TA0414259  FROM $$ACRTA    LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TA001  LEFT JOIN $$COPMA "
        "COPMA ON MA001=TA004  LEFT JOIN $$CMSMV CMSMV ON MV001=TA005  LEFT JOIN $$CMSME CMSME "
        "ON ME001=TA070  LEFT JOIN $$CMSMF CMSMF ON MF001=TA009  WHERE (TA029+TA030-TA031)>0 "
        "AND TA025='Y' AND TA079='1' AND TA100<>'3'  ";
    if (!currency.empty()) s += " AND TA009=" + QuotedStr(currency);
    if (!customer.empty()) s += "  AND TA004=" + QuotedStr(customer);
    if (!salesperson.empty()) s += "  AND TA005=" + QuotedStr(salesperson);
    if (!department.empty()) s += " AND TA070=" + QuotedStr(department);
    if (!date.empty()) s += " AND TA003<=" + QuotedStr(date);
    s += " UNION ";
    // The TI columns are renamed to the TA aliases so both parts of the UNION line up column for
    // column.
    s += " SELECT MQ003, TI001 AS TA001,TI002 AS TA002,TI003 AS TA003,TI010 AS TA020, TI007 AS "
         "TA009,(CASE TI026 WHEN 0 THEN TI008 ELSE TI026 END ) AS TA010058,(TI015-TI017) AS "
         "TA0293031,(TI016+TI032-TI018) AS TA0414259 ";
    s += " FROM $$ACRTI ";
    s += " LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TI001 ";
    s += " LEFT JOIN $$COPMA COPMA ON MA001=TI004 ";
    s += " LEFT JOIN $$CMSMV CMSMV ON MV001=TI005 ";
    s += " LEFT JOIN $$CMSME CMSME ON ME001=TI006 ";
    s += " LEFT JOIN $$CMSMF CMSMF ON MF001=TI007";
    s += " WHERE (TI015-TI017)>0 AND TI013='Y' AND TI031='1' AND TI029<>'3' ";
    if (!currency.empty()) s += " AND TI007=" + QuotedStr(currency);
    if (!customer.empty()) s += "  AND TI004=" + QuotedStr(customer);
    if (!salesperson.empty()) s += "  AND TI005=" + QuotedStr(salesperson);
    if (!department.empty()) s += " AND TI006=" + QuotedStr(department);
    if (!date.empty()) s += " AND TI003<=" + QuotedStr(date);
    return s;
}

// Returns, as column SEQX, the next 14-digit number for day: the highest TC001 or TD001 whose
// stamp starts with day, plus one, or day followed by 000001 when there is none. With the
// fixture's day, ADMTC holds ...000003 and ADMTD holds ...000007, so the result ends in 000008.
std::string NoticeSequenceSql(const std::string& day) {
    return std::string(" SELECT (SELECT CASE WHEN MAX(TC001) IS NULL THEN '") + day + "000001" +
           "' " + " ELSE CONVERT(CHAR(14), CAST(MAX(TC001) AS BIGINT) + 1) END " + " FROM " +
           " (SELECT MAX(TC001) TC001 FROM ADMTC WHERE TC004 LIKE '" + day + "%' " + " UNION " +
           " SELECT MAX(TD001) TD001 FROM ADMTD WHERE TD004 LIKE '" + day + "%') B) SEQX ";
}

} // namespace sqltest
