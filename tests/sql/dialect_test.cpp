// The dialect adapter: what each engine is given for the system's MS SQL texts.
#include "platform/db/SqlDialect.h"

#include <gtest/gtest.h>

using namespace db::sql;

namespace {

struct Case {
    const char* Sql;
    const char* Sqlite;
    const char* Postgres;
};

// Rewrites happen outside literals and quoted names only; the rest of the text stays as it is.
const Case kCases[] = {
    {"SELECT * FROM COMP01..ACRTA A", "SELECT * FROM COMP01.ACRTA A",
     "SELECT * FROM COMP01.ACRTA A"},
    {"SELECT * FROM [COMP01]..[ACRTA]", "SELECT * FROM COMP01.ACRTA", "SELECT * FROM COMP01.ACRTA"},
    {"SELECT * FROM COMP01.dbo.ACRTA", "SELECT * FROM COMP01.ACRTA", "SELECT * FROM COMP01.ACRTA"},
    {"SELECT [my col] FROM T", "SELECT \"my col\" FROM T", "SELECT \"my col\" FROM T"},
    {"SELECT ISNULL(MD007, '') MD007 FROM T", "SELECT IFNULL(MD007, '') MD007 FROM T",
     "SELECT ISNULL(MD007, '') MD007 FROM T"},
    {"SELECT CONVERT(CHAR(14), CAST(MAX(TC001) AS BIGINT) + 1)",
     "SELECT CAST( CAST(MAX(TC001) AS BIGINT) + 1 AS CHAR(14))",
     "SELECT CAST( CAST(MAX(TC001) AS BIGINT) + 1 AS CHAR(14))"},
    {"SELECT CONVERT(DATETIME, '20261212', 112)", "SELECT CAST( '20261212' AS TEXT)",
     "SELECT CAST( '20261212' AS TIMESTAMP)"},
    {"SELECT CONVERT(VARCHAR(MAX), CONVERT(INT, X))", "SELECT CAST( CAST( X AS INT) AS VARCHAR)",
     "SELECT CAST( CAST( X AS INT) AS VARCHAR)"},
    {"SELECT CAST(X AS NVARCHAR(10))", "SELECT CAST(X AS NVARCHAR(10))",
     "SELECT CAST(X AS VARCHAR(10))"},
    {"SELECT N'中文'", "SELECT '中文'", "SELECT N'中文'"},
    // Nothing inside literals, quoted names or comments changes.
    {"SELECT 'a..b ISNULL( CONVERT(INT, 1) :x [y]' FROM T",
     "SELECT 'a..b ISNULL( CONVERT(INT, 1) :x [y]' FROM T",
     "SELECT 'a..b ISNULL( CONVERT(INT, 1) :x [y]' FROM T"},
    {"SELECT 'O''Neil..x', \"a..b\" -- ISNULL(:p)\nFROM T",
     "SELECT 'O''Neil..x', \"a..b\" -- ISNULL(:p)\nFROM T",
     "SELECT 'O''Neil..x', \"a..b\" -- ISNULL(:p)\nFROM T"},
    // Parameters: numbered in order of first use, a repeated name keeps its number.
    {"WHERE A = :MC005 AND B = :md004 AND C = :mc005", "WHERE A = ?1 AND B = ?2 AND C = ?1",
     "WHERE A = $1 AND B = $2 AND C = $1"},
    {"SELECT X::INT, '10:30'", "SELECT X::INT, '10:30'", "SELECT X::INT, '10:30'"},
    // Unbalanced text goes on as written, for the engine to report.
    {"SELECT 'abc FROM T", "SELECT 'abc FROM T", "SELECT 'abc FROM T"},
    {"SELECT CONVERT(INT, 'x FROM T", "SELECT CONVERT(INT, 'x FROM T",
     "SELECT CONVERT(INT, 'x FROM T"},
    {"SELECT CONVERT(INT X FROM T", "SELECT CONVERT(INT X FROM T", "SELECT CONVERT(INT X FROM T"},
    // Whatever stands in a type is rewritten too (a parameter there kept its name once), and a
    // style that is not a number leaves the CONVERT to the engine.
    {"SELECT CONVERT(CHAR(:n), 'x')", "SELECT CAST( 'x' AS CHAR(?1))",
     "SELECT CAST( 'x' AS CHAR($1))"},
    {"SELECT CONVERT(INT, X, 'y')", "SELECT CONVERT(INT, X, 'y')", "SELECT CONVERT(INT, X, 'y')"},
};

TEST(SqlDialect, RewritesForEachEngineAndLeavesLiteralsAlone) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Sql);
        EXPECT_EQ(AdaptSql(c.Sql, TSqlEngine::SQLite).Text, c.Sqlite);
        EXPECT_EQ(AdaptSql(c.Sql, TSqlEngine::PostgreSQL).Text, c.Postgres);
    }
}

TEST(SqlDialect, ListsParametersAndDatabasesOnce) {
    const std::string sql = "SELECT * FROM COMP01..A JOIN comp01..B ON x = :P1 "
                            "JOIN [Other DB]..C ON ':P3' = :p1 AND y = :P2";
    EXPECT_EQ(AdaptSql(sql, TSqlEngine::PostgreSQL).Params, (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(ParameterNames(sql), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(DatabasePrefixes(sql), (std::vector<std::string>{"COMP01", "Other DB"}));
}

TEST(SqlDialect, TokensGiveTheTextBackAndMarkUnterminatedParts) {
    for (const char* sql : {"SELECT 'a''b' [c]]d] \"e\"\"f\" /* x */ 1.5e3 :p <> ||",
                            "SELECT 'open", "SELECT [open", "/* open", "N'x"}) {
        std::string joined;
        for (const TSqlToken& t : Tokenize(sql))
            joined += t.Text;
        EXPECT_EQ(joined, sql);
    }
    EXPECT_EQ(Tokenize("SELECT 'open").back().Kind, TSqlTokenKind::Unterminated);
    EXPECT_EQ(QuotedStr("O'Neil"), "'O''Neil'");
}

TEST(SqlDialect, DeepNestingIsPassedOnWithoutExhaustingTheStack) {
    std::string sql = "SELECT ";
    for (int i = 0; i < 5000; ++i)
        sql += "CONVERT(INT, ";
    sql += "1";
    for (int i = 0; i < 5000; ++i)
        sql += ")";
    const std::string out = AdaptSql(sql, TSqlEngine::SQLite).Text;
    EXPECT_TRUE(out.starts_with("SELECT CAST( CAST("));
    EXPECT_NE(out.find("CONVERT(INT, "), std::string::npos); // the depth beyond the limit
}

} // namespace
