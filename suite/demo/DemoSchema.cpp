#include "suite/demo/DemoSchema.h"

#include "platform/db/ADODB.h"
#include "platform/rtl/SysUtils.h"

namespace demo {

namespace {

// Codes and dates ("YYYYMMDD") are texts, amounts and rates FLOAT (a double on both engines),
// counts INTEGER. Every column but the free texts has a default, so that a statement naming
// only the columns it cares about (a test fixture, a later server) inserts a complete row.
//
// Columns are written "NAME type[*]": type Cn is VARCHAR(n), F FLOAT, I INTEGER, T TEXT; "*"
// marks a key column. "AUDIT" stands for CREATOR, CREATE_DATE and FLAG.
const std::vector<TTableDef> kTables = {
    // System database.
    {false, "ADMMB",
     "MB001 C10*, MB002 C60, MB003 C10, MB004 C1, MB005 C1, MB006 C1, MB007 C20, MB008 C20, "
     "MB009 C60"},
    {false, "ADMMG", "MG001 C1*, MG002 C6*, MG003 C255, MG004 C255"},
    {false, "KTRMA",
     "MA001 C20*, MA002 C40, MA003 C10, MA004 C160, MA005 C1, MA006 C1, MA007 C10, MA008 C3, "
     "MA009 C80"},
    {false, "KTRMB", "MB001 C10*, MB002 C80, MB003 C30"},
    {false, "KTRMC", "MC001 C10*, MC002 C20*, MC003 C255, MC004 C80"},
    {false, "KTRMD",
     "MD001 C20*, MD002 C10*, MD003 C10*, MD004 C60, MD005 C60, MD006 C60, MD007 C10, MD008 C255"},
    {false, "KTRINTMA", "MA001 C40*, MA002 C80, MA003 C255"},
    {false, "GENES",
     "NCONDITION C40*, CREATOR C20*, PROGRAMME C10*, SCONDITION T, VCONDITION T, CREATE_DATE C8"},
    {false, "ADMTC",
     "TC001 C14*, TC002 C20, TC003 T, TC004 C17, TC005 C1, TC006 C255, TC007 T, TC008 T, "
     "TC009 C1, COMPANY C10, AUDIT"},
    // Phrases the phrase picker offers: per user, PH001 '' for everyone.
    {false, "ADMPH", "PH001 C20*, PH002 I*, PH003 C255"},
    {false, "ADMTD",
     "TD001 C14*, TD002 C20, TD003 T, TD004 C17, TD005 C1, TD006 C255, TD007 T, TD008 T, "
     "TD009 C1, COMPANY C10, AUDIT"},
    // Company database.
    {true, "ACRMA", "MA001 C1*, MA008 C1, MA017 C4, MA018 C60"},
    {true, "CMSMQ", "MQ001 C4*, MQ002 C30, MQ003 C2, MQ004 C3, MQ005 C1"},
    {true, "COPMA",
     "MA001 C10*, MA002 C20, MA003 C80, MA004 C6, MA005 C10, MA006 C10, MA007 C20, MA008 C120, "
     "MA009 C1, MA010 I"},
    {true, "CMSME", "ME001 C10*, ME002 C30, ME003 C1"},
    {true, "CMSMV", "MV001 C10*, MV002 C20, MV003 C10, MV004 C1"},
    {true, "CMSMK", "MK001 C2*, MK002 C10*, MK003 C30"},
    {true, "CMSMF", "MF001 C6*, MF002 C20, MF003 I, MF004 I, MF005 F, MF006 C4"},
    {true, "ACRTA",
     "TA001 C4*, TA002 C11*, TA003 C8, TA004 C10, TA005 C10, TA009 C6, TA010 F, TA011 C20, "
     "TA012 C60, TA020 C8, TA025 C1, TA029 F, TA030 F, TA031 F, TA041 F, TA042 F, TA058 F, "
     "TA059 F, TA070 C10, TA079 C1, TA098 F, TA100 C1, AUDIT"},
    {true, "ACRTI",
     "TI001 C4*, TI002 C11*, TI003 C8, TI004 C10, TI005 C10, TI006 C10, TI007 C6, TI008 F, "
     "TI010 C8, TI011 C60, TI013 C1, TI015 F, TI016 F, TI017 F, TI018 F, TI026 F, TI029 C1, "
     "TI031 C1, TI032 F, AUDIT"},
    {true, "ACRTN",
     "TN001 C4*, TN002 C11*, TN003 C8, TN004 C1, TN005 C8, TN006 C20, TN009 C10, TN010 C10, "
     "TN011 C10, TN012 C6, TN015 F, TN016 F, TN019 C1, TN020 C8, TN021 C20, AUDIT"},
    {true, "ACRTO",
     "TO001 C4*, TO002 C11*, TO003 C4*, TO004 C1, TO005 C4, TO006 C11, TO007 C6, TO008 F, "
     "TO009 F, TO010 F, TO011 C60"},
    {true, "TMCMC", "MC001 C10*, MC002 C10*, MC003 C60, MC004 C1, MC005 C20"},
    {true, "TMCMD", "MD001 C10*, MD002 C10*, MD003 C4*, MD004 C2, MD005 C60, MD006 C1, MD007 T"},
};

// "NAME type[*], ..." as column definitions with the key (see above).
std::string ColumnSql(const TTableDef& t) {
    std::string out, key;
    std::string_view rest = t.Columns;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string item(rtl::Trim(rest.substr(0, comma)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (!out.empty()) out += ", ";
        if (item == "AUDIT") {
            out += "CREATOR VARCHAR(20) NOT NULL DEFAULT '', CREATE_DATE VARCHAR(17) NOT NULL "
                   "DEFAULT '', FLAG INTEGER NOT NULL DEFAULT 1";
            continue;
        }
        const size_t blank = item.find(' ');
        if (blank == std::string::npos)
            throw rtl::Exception(std::string("Table ") + t.Name + ": column '" + item +
                                 "' has no type");
        const std::string name = item.substr(0, blank);
        std::string type = item.substr(blank + 1);
        if (!type.empty() && type.back() == '*') {
            key += (key.empty() ? "" : ", ") + name;
            type.pop_back();
        }
        out += name;
        if (type == "F")
            out += " FLOAT NOT NULL DEFAULT 0";
        else if (type == "I")
            out += " INTEGER NOT NULL DEFAULT 0";
        else if (type == "T")
            out += " TEXT";
        else if (type.size() > 1 && type[0] == 'C')
            out += " VARCHAR(" + type.substr(1) + ") NOT NULL DEFAULT ''";
        else
            throw rtl::Exception(std::string("Table ") + t.Name + ": column " + name +
                                 " has the unknown type '" + type + "'");
    }
    if (!key.empty()) out += ", PRIMARY KEY (" + key + ")";
    return out;
}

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
        conn.Execute("CREATE TABLE " + name + " (" + ColumnSql(t) + ")");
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
