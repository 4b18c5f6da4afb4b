// The bad-debt write-off of WODB57's server library: one pending write-off document (ACRTN)
// with a line per chosen receivable (ACRTO), written in one transaction and made once per job
// number; and its confirmation, which adds the written-off amounts to what the documents have
// collected. docs/jobs.md describes the rules.
#pragma once

#include "platform/ole/Variant.h"
#include "platform/rtl/SysUtils.h"

#include <string>
#include <vector>

namespace db {
class TADOConnection;
}

namespace jobs {

// A job or confirmation refused for what it asked (bad option values, nothing chosen, a
// pending write-off of the customer, a document that is not pending): nothing was written.
class EWriteOff : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

struct TWriteOffSettings {
    std::string LogDir;  // the installation's log folder, ending in "/" ("" : no log documents)
    std::string Today;   // "YYYYMMDD" of the document; "" : today
    int TestDelayMs = 0; // tests only: how long the transaction stays open before its commit
};

struct TWriteOffResult {
    bool AlreadyDone = false; // the job number had written its document before: nothing changed
    std::string Customer, DocType, DocNo;
    int Lines = 0;
    double Amount = 0, LocalAmount = 0;
    std::vector<std::string> Skipped; // "<type>-<number>: why", documents no longer open
    std::string LogFile;              // the log document, when one was asked for
    std::string Message() const;      // what the run reports
};

// Runs the job: params is the run-parameter array [job number, company id, user id, option
// values 1..10, company database, sub-job number, product id]. Raises EWriteOff when the job
// is refused, other exceptions when the database fails; nothing is written then.
TWriteOffResult WriteOff(db::TADOConnection& conn, const ole::Variant& params,
                         const TWriteOffSettings& settings);

struct TConfirmResult {
    std::string DocType, DocNo, Customer;
    int Lines = 0;
    std::vector<std::string> Notes; // lines whose document had less open than written off
    std::string Message() const;
};

// Confirms the pending write-off document type-number of companyDb: TN019 "Y", and every
// line's amounts added to its document's collected amounts, in one transaction. EWriteOff
// when the document is missing, not a bad-debt write-off, or not pending (confirmed before).
TConfirmResult ConfirmWriteOff(db::TADOConnection& conn, const std::string& companyDb,
                               const std::string& docType, const std::string& docNo,
                               const std::string& user, const std::string& today = "");

// The company database of a company id (KTRMB); EWriteOff when the company is unknown.
std::string CompanyDatabaseOf(db::TADOConnection& conn, const std::string& companyId);

// The installation ($ORVANE_REGISTRY -> OrvaneS.ini): the system database's connection string
// ([DBE Setting] MainConnectString with the password), and the settings of section [WODB57]
// (TestDelayMs) with the log folder <ServerPath>/Log/. rtl::Exception when there is none.
std::string InstallationConnectionString();
TWriteOffSettings SettingsFromInstallation();

} // namespace jobs
