// The small rows the SQL of the write-off job and its framework runs against, in the demo
// installation's tables (suite/demo/DemoSchema): the system tables (notices, portal settings)
// and one company database. Each row names only the columns its test is about.
#pragma once

#include "platform/db/ADODB.h"

#include <string>

namespace sqltest {

// The company database the fixture fills (a file COMP01.db beside the system file on SQLite,
// a schema on PostgreSQL).
inline constexpr const char* kCompany = "COMP01";

// Creates the demo schema's tables (dropping what exists) in the system database and in the
// company database and fills them with the small fixture rows.
void CreateFixture(db::TADOConnection& conn);

// Adds `count` open sales invoices of one customer (for benchmarks), numbered after the
// documents already there.
void AddOpenDocuments(db::TADOConnection& conn, const std::string& customer, int count);

// "$$" as the server side resolves it: the company database and "..".
std::string CompanySql(std::string_view sql);

// The receivables statement of step 2, built piece by piece from the conditions as the form
// builds it (empty conditions are left out); "$$" still in it.
std::string ReceivablesSql(const std::string& customer, const std::string& department,
                           const std::string& salesperson, const std::string& currency,
                           const std::string& date);
inline constexpr const char* kReceivablesFields =
    "MQ003,TA001,TA002,TA003,TA020,TA009,TA010058,TA0293031,TA0414259";

// The statement that numbers the day's notice rows ("YYYYMMDD" day).
std::string NoticeSequenceSql(const std::string& day);

} // namespace sqltest
