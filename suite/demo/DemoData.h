// The demo data set: a company with customers, departments, salespeople, currencies and two
// years of receivable documents, the system database's programs, messages, users, rights and
// notice settings; and a generator of large document sets for benchmarks. Everything but the
// password salts comes from a fixed seed, so two installations hold the same rows.
#pragma once

#include "suite/demo/DemoSchema.h"
#include "suite/demo/PasswordHash.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace db {
class TADOConnection;
}

namespace demo {

// The customer with a write-off that is not confirmed yet (the job refuses it), and the one the
// large-set generator fills.
inline constexpr const char* kPendingCustomer = "C0017";
inline constexpr const char* kBulkCustomer = "C9999";

struct TDemoUser {
    const char* ID;
    const char* Name;
    const char* Password; // documented for people trying the demo; stored only as a hash
};
const std::vector<TDemoUser>& DemoUsers();

struct TDemoMessage {
    const char* Type;   // "E", "W", "I", "Q", "C", "D", "B", "R"
    const char* Number; // six digits
    const char* Chinese;
    const char* English;
};
const std::vector<TDemoMessage>& DemoMessages();

struct TDataOptions {
    uint32_t Seed = 20261213;
    int Invoices = 3000;       // ACRTA: sales invoices and multi-party settlements
    int OtherDocuments = 1200; // ACRTI: advance invoices and other receivables
    int PasswordIterations = kPasswordIterations;
};

// A document as the receivables statement lists it.
struct TOpenDocument {
    std::string Category, Type, Number, Date, DueDate, Currency;
    double Rate = 0;         // the adjusted rate when set, else the document's
    double Balance = 0;      // open, document currency
    double LocalBalance = 0; // open, local currency
};

struct TDataSummary {
    std::map<std::string, int64_t> Rows;                              // table -> rows written
    std::map<std::string, std::vector<TOpenDocument>> OpenByCustomer; // listed by step 2
};

// Fills the tables CreateDemoSchema made (empty) in one transaction; answers what it wrote.
TDataSummary FillDemoData(db::TADOConnection& conn, const TDataOptions& options = {},
                          const std::string& companyDB = kCompanyDB);

// Adds count open sales invoices of one customer (made when missing) in one transaction, in
// multi-row statements; numbers follow the customer's earlier ones. Answers the rows added.
int64_t AddBulkDocuments(db::TADOConnection& conn, int64_t count,
                         const std::string& customer = kBulkCustomer,
                         const std::string& companyDB = kCompanyDB);

} // namespace demo
