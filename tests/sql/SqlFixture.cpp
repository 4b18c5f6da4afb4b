#include "tests/sql/SqlFixture.h"

#include "platform/db/SqlDialect.h"

namespace sqltest {

using ole::Variant;

namespace {

// Table name -> columns, in the system database ("") or the company database ("C").
struct TTable {
    bool Company;
    const char* Name;
    const char* Columns;
};

// Codes and dates are texts (dates "YYYYMMDD"); amounts and rates FLOAT, a float on both engines.
const TTable kTables[] = {
    {false, "ADMTC",
     "TC001 VARCHAR(14), TC002 VARCHAR(20), TC003 TEXT, TC004 VARCHAR(17), TC005 VARCHAR(1), "
     "TC006 VARCHAR(255), TC007 TEXT, TC008 TEXT, TC009 VARCHAR(1), COMPANY VARCHAR(20), "
     "CREATOR VARCHAR(20), CREATE_DATE VARCHAR(17), FLAG INTEGER"},
    {false, "ADMTD", "TD001 VARCHAR(14), TD004 VARCHAR(17)"},
    {false, "KTRINTMA", "MA001 VARCHAR(40) PRIMARY KEY, MA003 VARCHAR(255)"},
    {true, "TMCMC", "MC001 VARCHAR(10), MC002 VARCHAR(10), MC005 VARCHAR(20)"},
    {true, "TMCMD",
     "MD001 VARCHAR(10), MD002 VARCHAR(10), MD003 VARCHAR(10), MD004 VARCHAR(1), "
     "MD006 VARCHAR(1), MD007 TEXT"},
    {true, "ACRMA", "MA017 VARCHAR(4), MA008 VARCHAR(1)"},
    {true, "CMSMQ", "MQ001 VARCHAR(4) PRIMARY KEY, MQ002 VARCHAR(30), MQ003 VARCHAR(2)"},
    {true, "COPMA", "MA001 VARCHAR(10) PRIMARY KEY, MA002 VARCHAR(60)"},
    {true, "CMSMV", "MV001 VARCHAR(10) PRIMARY KEY, MV002 VARCHAR(30)"},
    {true, "CMSME", "ME001 VARCHAR(10) PRIMARY KEY, ME002 VARCHAR(30)"},
    {true, "CMSMF", "MF001 VARCHAR(6) PRIMARY KEY, MF004 INTEGER"},
    {true, "ACRTN",
     "TN001 VARCHAR(4), TN002 VARCHAR(11), TN004 VARCHAR(1), TN009 VARCHAR(10), "
     "TN019 VARCHAR(1)"},
    {true, "ACRTA",
     "TA001 VARCHAR(4), TA002 VARCHAR(11), TA003 VARCHAR(8), TA004 VARCHAR(10), "
     "TA005 VARCHAR(10), TA009 VARCHAR(6), TA010 FLOAT, TA020 VARCHAR(8), TA025 VARCHAR(1), "
     "TA029 FLOAT, TA030 FLOAT, TA031 FLOAT, TA041 FLOAT, TA042 FLOAT, TA058 FLOAT, "
     "TA059 FLOAT, TA070 VARCHAR(10), TA079 VARCHAR(1), TA098 FLOAT, TA100 VARCHAR(1), "
     "PRIMARY KEY (TA001, TA002)"},
    {true, "ACRTI",
     "TI001 VARCHAR(4), TI002 VARCHAR(11), TI003 VARCHAR(8), TI004 VARCHAR(10), "
     "TI005 VARCHAR(10), TI006 VARCHAR(10), TI007 VARCHAR(6), TI008 FLOAT, TI010 VARCHAR(8), "
     "TI013 VARCHAR(1), TI015 FLOAT, TI016 FLOAT, TI017 FLOAT, TI018 FLOAT, TI026 FLOAT, "
     "TI029 VARCHAR(1), TI031 VARCHAR(1), TI032 FLOAT, PRIMARY KEY (TI001, TI002)"},
};

// Rows of the fixture, as MS SQL statements (they go through the adapter like any other).
const char* const kRows[] = {
    "INSERT INTO KTRINTMA VALUES ('StartupPortal', 'http://portal.example/start')",
    "INSERT INTO KTRINTMA VALUES ('Portal WS', 'http://portal.example/ws')",
    "INSERT INTO $$TMCMC VALUES ('N1', '01', 'wodb57')",
    "INSERT INTO $$TMCMC VALUES ('N2', '01', 'OTHER')",
    "INSERT INTO $$TMCMD VALUES ('N1', '01', '1', '6', 'Y', "
    "'<MD007><Receiver><R1 ID=\"U1\"/></Receiver><Title Value=\"Done\"/></MD007>||Body "
    "[**********]||extra')",
    "INSERT INTO $$TMCMD VALUES ('N1', '01', '2', '6', 'Y', NULL)",
    "INSERT INTO $$TMCMD VALUES ('N1', '01', '3', '5', 'Y', 'kind five')",
    "INSERT INTO $$TMCMD VALUES ('N2', '01', '4', '6', 'Y', 'other program')",
    "INSERT INTO $$ACRMA VALUES ('6Z', 'Y')",
    "INSERT INTO $$CMSMQ VALUES ('61', '销售发票', '61')",
    "INSERT INTO $$CMSMQ VALUES ('6A', '预开发票', '6A')",
    "INSERT INTO $$CMSMQ VALUES ('6Z', '坏账损失', '6Z')",
    "INSERT INTO $$COPMA VALUES ('C001', '华东贸易')",
    "INSERT INTO $$COPMA VALUES ('O''Neil', 'O''Neil Ltd')",
    "INSERT INTO $$CMSMV VALUES ('S01', 'Lin')",
    "INSERT INTO $$CMSME VALUES ('D01', 'Sales')",
    "INSERT INTO $$CMSMF VALUES ('NTD', 0)",
    "INSERT INTO $$CMSMF VALUES ('USD', 2)",
    "INSERT INTO $$ACRTN VALUES ('6Z', '001', '1', 'C002', 'N')",
    "INSERT INTO $$ACRTN VALUES ('6Z', '002', '1', 'C001', 'Y')",
    // C001: two open invoices, one settled, one unconfirmed, one of another department.
    "INSERT INTO $$ACRTA VALUES ('61', '0001', '20260105', 'C001', 'S01', 'USD', 30.5, "
    "'20260205', 'Y', 100, 5, 25.25, 3000, 150, 0, 0, 'D01', '1', 770, '1')",
    "INSERT INTO $$ACRTA VALUES ('61', '0002', '20260310', 'C001', 'S01', 'USD', 30.5, "
    "'20260410', 'Y', 200, 10, 0, 6000, 300, 31, 0, 'D01', '1', 0, '1')",
    "INSERT INTO $$ACRTA VALUES ('61', '0003', '20260110', 'C001', 'S01', 'USD', 30.5, "
    "'20260210', 'Y', 50, 0, 50, 1500, 0, 0, 0, 'D01', '1', 1500, '1')",
    "INSERT INTO $$ACRTA VALUES ('61', '0004', '20260110', 'C001', 'S01', 'USD', 30.5, "
    "'20260210', 'N', 50, 0, 0, 1500, 0, 0, 0, 'D01', '1', 0, '1')",
    "INSERT INTO $$ACRTA VALUES ('61', '0005', '20260111', 'C001', 'S01', 'NTD', 1, "
    "'20260211', 'Y', 70, 0, 0, 70, 0, 0, 0, 'D02', '1', 0, '1')",
    "INSERT INTO $$ACRTA VALUES ('61', '0006', '20260112', 'O''Neil', 'S01', 'NTD', 1, "
    "'20260212', 'Y', 9, 0, 0, 9, 0, 0, 0, 'D01', '1', 0, '1')",
    "INSERT INTO $$ACRTI VALUES ('6A', '0001', '20260201', 'C001', 'S01', 'D01', 'USD', 30, "
    "'20260301', 'Y', 40, 1200, 15, 450, 0, '1', '1', 0)",
    "INSERT INTO $$ACRTI VALUES ('6A', '0002', '20261201', 'C001', 'S01', 'D01', 'USD', 30, "
    "'20261231', 'Y', 40, 1200, 0, 0, 0, '1', '1', 0)",
    "INSERT INTO ADMTD VALUES ('20260612000007', '20260612083000000')",
    "INSERT INTO ADMTC (TC001, TC004, FLAG) VALUES ('20260612000003', '20260612080000000', 1)",
};

} // namespace

std::string CompanySql(std::string_view sql) {
    std::string out;
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '$' && i + 1 < sql.size() && sql[i + 1] == '$') {
            out += std::string(kCompany) + "..";
            ++i;
        } else {
            out += sql[i];
        }
    }
    return out;
}

void CreateFixture(db::TADOConnection& conn) {
    conn.Open();
    const bool pg = conn.Dialect() == db::sql::TSqlEngine::PostgreSQL;
    if (pg) {
        conn.Execute(std::string("DROP SCHEMA IF EXISTS ") + kCompany + " CASCADE");
        conn.Execute(std::string("CREATE SCHEMA ") + kCompany);
    }
    for (const TTable& t : kTables) {
        const std::string name =
            t.Company ? std::string(kCompany) + ".." + t.Name : std::string(t.Name);
        conn.Execute("DROP TABLE IF EXISTS " + name);
        conn.Execute("CREATE TABLE " + name + " (" + t.Columns + ")");
    }
    // The customer indexes a company database has (the documents of one customer are read).
    for (auto [table, column] : {std::pair{"ACRTA", "TA004"}, std::pair{"ACRTI", "TI004"}}) {
        const std::string index = std::string(table) + "_" + column;
        conn.Execute(pg ? "CREATE INDEX " + index + " ON " + kCompany + "." + table + " (" +
                              column + ")"
                        : "CREATE INDEX " + std::string(kCompany) + "." + index + " ON " + table +
                              " (" + column + ")");
    }
    conn.BeginTrans();
    for (const char* row : kRows)
        conn.Execute(CompanySql(row));
    conn.CommitTrans();
}

void AddOpenDocuments(db::TADOConnection& conn, const std::string& customer, int count) {
    // One statement that counts on the engine's side: row-by-row inserts of 100,000 documents
    // would be most of a benchmark's setup time over a socket. Numbers follow those there.
    const Variant base = conn.SelectRows(CompanySql("SELECT COUNT(*) AS N FROM $$ACRTA"))[0][0];
    conn.Execute(
        CompanySql("INSERT INTO $$ACRTA WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL "
                   "SELECT I + 1 FROM N WHERE I < :COUNT) "
                   "SELECT '61', 'B' || CAST(1000000000 + :BASE + I AS VARCHAR(10)), '20250115', "
                   ":CUST, 'S01', 'USD', 30.5, '20250215', 'Y', 100 + (I % 1000), 5, "
                   "1.25, 3000, 150, 0, 0, 'D01', '1', 0, '1' FROM N"),
        {{"COUNT", count}, {"CUST", customer}, {"BASE", base}});
}

std::string ReceivablesSql(const std::string& customer, const std::string& department,
                           const std::string& salesperson, const std::string& currency,
                           const std::string& date) {
    using db::sql::QuotedStr;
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

std::string NoticeSequenceSql(const std::string& day) {
    return std::string(" SELECT (SELECT CASE WHEN MAX(TC001) IS NULL THEN '") + day + "000001" +
           "' " + " ELSE CONVERT(CHAR(14), CAST(MAX(TC001) AS BIGINT) + 1) END " + " FROM " +
           " (SELECT MAX(TC001) TC001 FROM ADMTC WHERE TC004 LIKE '" + day + "%' " + " UNION " +
           " SELECT MAX(TD001) TD001 FROM ADMTD WHERE TD004 LIKE '" + day + "%') B) SEQX ";
}

} // namespace sqltest
