#include "suite/demo/DemoSchema.h"

namespace demo {

namespace {

// Codes and dates ("YYYYMMDD") are texts, amounts and rates FLOAT (a double on both engines),
// counts INTEGER. Every column but the free texts has a default, so that a statement naming
// only the columns it cares about (a test fixture, a later server) inserts a complete row.
#define C(n) " VARCHAR(" #n ") NOT NULL DEFAULT ''"
#define F " FLOAT NOT NULL DEFAULT 0"
#define AUDIT ", CREATOR" C(20) ", CREATE_DATE" C(17) ", FLAG INTEGER NOT NULL DEFAULT 1"

const std::vector<TTableDef> kTables = {
    // System database.
    {false, "ADMMB",
     "MB001" C(10) " PRIMARY KEY, MB002" C(60) ", MB003" C(10) ", MB004" C(1) ", MB005" C(
         1) ", MB006" C(1) ", MB007" C(20) ", MB008" C(20) ", MB009" C(60)},
    {false, "ADMMG",
     "MG001" C(1) ", MG002" C(6) ", MG003" C(255) ", MG004" C(255) ", PRIMARY KEY (MG001, MG002)"},
    {false, "KTRMA",
     "MA001" C(20) " PRIMARY KEY, MA002" C(40) ", MA003" C(10) ", MA004" C(160) ", MA005" C(
         1) ", MA006" C(1) ", MA007" C(10) ", MA008" C(3) ", MA009" C(80)},
    {false, "KTRMB", "MB001" C(10) " PRIMARY KEY, MB002" C(80) ", MB003" C(30)},
    {false, "KTRMC",
     "MC001" C(10) ", MC002" C(20) ", MC003" C(255) ", MC004" C(80) ", PRIMARY KEY (MC001, MC002)"},
    {false, "KTRMD",
     "MD001" C(20) ", MD002" C(10) ", MD003" C(10) ", MD004" C(60) ", MD005" C(60) ", MD006" C(
         60) ", MD007" C(10) ", MD008" C(255) ", PRIMARY KEY (MD001, MD002, MD003)"},
    {false, "KTRINTMA", "MA001" C(40) " PRIMARY KEY, MA002" C(80) ", MA003" C(255)},
    {false, "GENES",
     "NCONDITION" C(40) ", CREATOR" C(20) ", PROGRAMME" C(10) ", SCONDITION TEXT, VCONDITION "
     "TEXT, CREATE_DATE" C(8) ", PRIMARY KEY (NCONDITION, CREATOR, PROGRAMME)"},
    {false, "ADMTC",
     "TC001" C(14) " PRIMARY KEY, TC002" C(20) ", TC003 TEXT, TC004" C(17) ", TC005" C(
         1) ", TC006" C(255) ", TC007 TEXT, TC008 TEXT, TC009" C(1) ", COMPANY" C(10) AUDIT},
    {false, "ADMTD",
     "TD001" C(14) " PRIMARY KEY, TD002" C(20) ", TD003 TEXT, TD004" C(17) ", TD005" C(
         1) ", TD006" C(255) ", TD007 TEXT, TD008 TEXT, TD009" C(1) ", COMPANY" C(10) AUDIT},
    // Company database.
    {true, "ACRMA", "MA001" C(1) " PRIMARY KEY, MA008" C(1) ", MA017" C(4) ", MA018" C(60)},
    {true, "CMSMQ",
     "MQ001" C(4) " PRIMARY KEY, MQ002" C(30) ", MQ003" C(2) ", MQ004" C(3) ", MQ005" C(1)},
    {true, "COPMA",
     "MA001" C(10) " PRIMARY KEY, MA002" C(20) ", MA003" C(80) ", MA004" C(6) ", MA005" C(
         10) ", MA006" C(10) ", MA007" C(20) ", MA008" C(120) ", MA009" C(1) ", MA010 INTEGER "
     "NOT NULL DEFAULT 30"},
    {true, "CMSME", "ME001" C(10) " PRIMARY KEY, ME002" C(30) ", ME003" C(1)},
    {true, "CMSMV", "MV001" C(10) " PRIMARY KEY, MV002" C(20) ", MV003" C(10) ", MV004" C(1)},
    {true, "CMSMK", "MK001" C(2) ", MK002" C(10) ", MK003" C(30) ", PRIMARY KEY (MK001, MK002)"},
    {true, "CMSMF",
     "MF001" C(6) " PRIMARY KEY, MF002" C(20) ", MF003 INTEGER NOT NULL DEFAULT 0, MF004 INTEGER "
     "NOT NULL DEFAULT 0, MF005" F ", MF006" C(4)},
    {true, "ACRTA",
     "TA001" C(4) ", TA002" C(11) ", TA003" C(8) ", TA004" C(10) ", TA005" C(10) ", TA009" C(
         6) ", TA010" F ", TA011" C(20) ", TA012" C(60) ", TA020" C(8) ", TA025" C(1) ", TA029" F
     ", TA030" F ", TA031" F ", TA041" F ", TA042" F ", TA058" F ", TA059" F ", TA070" C(
         10) ", TA079" C(1) ", TA098" F ", TA100" C(1) AUDIT ", PRIMARY KEY (TA001, TA002)"},
    {true, "ACRTI",
     "TI001" C(4) ", TI002" C(11) ", TI003" C(8) ", TI004" C(10) ", TI005" C(10) ", TI006" C(
         10) ", TI007" C(6) ", TI008" F ", TI010" C(8) ", TI011" C(60) ", TI013" C(1) ", TI015" F
     ", TI016" F ", TI017" F ", TI018" F ", TI026" F ", TI029" C(1) ", TI031" C(1) ", TI032" F AUDIT
     ", PRIMARY KEY (TI001, TI002)"},
    {true, "ACRTN",
     "TN001" C(4) ", TN002" C(11) ", TN003" C(8) ", TN004" C(1) ", TN005" C(8) ", TN006" C(
         20) ", TN009" C(10) ", TN010" C(10) ", TN011" C(10) ", TN012" C(6) ", TN015" F
     ", TN016" F ", TN019" C(1) ", TN020" C(8) ", TN021" C(20) AUDIT
     ", PRIMARY KEY (TN001, TN002)"},
    {true, "ACRTO",
     "TO001" C(4) ", TO002" C(11) ", TO003" C(4) ", TO004" C(1) ", TO005" C(4) ", TO006" C(
         11) ", TO007" C(6) ", TO008" F ", TO009" F ", TO010" F ", TO011" C(60)
     ", PRIMARY KEY (TO001, TO002, TO003)"},
    {true, "TMCMC",
     "MC001" C(10) ", MC002" C(10) ", MC003" C(60) ", MC004" C(1) ", MC005" C(
         20) ", PRIMARY KEY (MC001, MC002)"},
    {true, "TMCMD",
     "MD001" C(10) ", MD002" C(10) ", MD003" C(4) ", MD004" C(2) ", MD005" C(60) ", MD006" C(
         1) ", MD007 TEXT, PRIMARY KEY (MD001, MD002, MD003)"},
};

#undef C
#undef F
#undef AUDIT

// Indexes beyond the keys: the documents of one customer are read, and the pending write-off
// check counts a customer's headers.
struct TIndexDef {
    const char* Table;
    const char* Columns;
};
const TIndexDef kIndexes[] = {
    {"ACRTA", "TA004"},
    {"ACRTI", "TI004"},
    {"ACRTN", "TN009"},
};

} // namespace

const std::vector<TTableDef>& DemoTables() {
    return kTables;
}

std::string QualifiedName(const TTableDef& table, const std::string& companyDB) {
    return table.Company ? companyDB + ".." + table.Name : std::string(table.Name);
}

std::string CompanySql(std::string_view sql, const std::string& companyDB) {
    std::string out;
    out.reserve(sql.size() + 32);
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '$' && i + 1 < sql.size() && sql[i + 1] == '$') {
            out += companyDB + "..";
            ++i;
        } else {
            out += sql[i];
        }
    }
    return out;
}

void CreateDemoSchema(db::TADOConnection& conn, const std::string& companyDB) {
    conn.Open();
    const bool pg = conn.Dialect() == db::sql::TSqlEngine::PostgreSQL;
    if (pg) conn.Execute("CREATE SCHEMA IF NOT EXISTS " + companyDB);
    for (const TTableDef& t : kTables) {
        const std::string name = QualifiedName(t, companyDB);
        conn.Execute("DROP TABLE IF EXISTS " + name);
        conn.Execute("CREATE TABLE " + name + " (" + t.Columns + ")");
    }
    for (const TIndexDef& ix : kIndexes) {
        const std::string index = std::string(ix.Table) + "_" + ix.Columns;
        // SQLite names the index's database on the index, PostgreSQL on the table.
        conn.Execute(pg ? "CREATE INDEX " + index + " ON " + companyDB + "." + ix.Table + " (" +
                              ix.Columns + ")"
                        : "CREATE INDEX " + companyDB + "." + index + " ON " + ix.Table + " (" +
                              ix.Columns + ")");
    }
}

} // namespace demo
