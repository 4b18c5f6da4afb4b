// The tables of an installation: the system database (programs, messages, users, companies,
// system parameters, rights, portal settings, condition schemes, notices) and a company
// database (receivables, their parameters, write-off documents, the code tables, notice
// settings). One place for the schema: the demo, the test fixtures and the servers use it.
// The columns and what they mean are written down in docs/demo-data.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db {
class TADOConnection;
}

namespace demo {

// The demo company: its id (as the shell logs in), its name and its database.
inline constexpr const char* kCompanyID = "KT01";
inline constexpr const char* kCompanyName = "欧凡示范电子股份有限公司";
inline constexpr const char* kCompanyDB = "COMP01";

struct TTableDef {
    bool Company;     // in the company database (else the system database)
    const char* Name; // as the system's SQL names it
    // "NAME type[*], ...": type Cn (VARCHAR(n)), F (FLOAT), I (INTEGER), T (TEXT); "*" marks
    // the key's columns; "AUDIT" adds CREATOR, CREATE_DATE and FLAG.
    const char* Columns;
};

// Every table, system tables first.
const std::vector<TTableDef>& DemoTables();

// Creates every table (dropping the ones of these names first) and the indexes, the company's
// in companyDB (a file <companyDB>.db beside the system file on SQLite, a schema on
// PostgreSQL, created when missing). Data definitions run outside a transaction: SQLite
// attaches the company file on first use, which it cannot do inside one.
void CreateDemoSchema(db::TADOConnection& conn, const std::string& companyDB = kCompanyDB);

// "<db>..<table>" for a company table, the bare name for a system table.
std::string QualifiedName(const TTableDef& table, const std::string& companyDB);

// Replaces every "$$" by companyDB + ".." (as the server side resolves the prefix).
std::string CompanySql(std::string_view sql, const std::string& companyDB = kCompanyDB);

} // namespace demo
