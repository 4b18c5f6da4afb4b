// WODB57S.so, the server library of the bad-debt write-off: the report counter's runner (and
// ExecSvrDLL) call GetSvrController and Execute with the run parameters; the shell and
// wodb57-confirm confirm a pending write-off through ConfirmWriteOff.
#include "suite/jobs/JobExports.h"
#include "suite/jobs/WriteOff.h"

#include "platform/db/ADODB.h"
#include "platform/win/FileVersion.h"

namespace {

db::TADOConnection* Open(db::TADOConnection& conn) {
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(jobs::InstallationConnectionString());
    conn.Open();
    return &conn;
}

class TWriteOffJob final : public reportcounter::ISvrController {
public:
    void Execute(const ole::Variant& params) override {
        db::TADOConnection conn(nullptr);
        FMessage = jobs::WriteOff(*Open(conn), params, jobs::SettingsFromInstallation()).Message();
    }
    void Release() override { delete this; }
    std::string RunMessage() const override { return FMessage; }

private:
    std::string FMessage;
};

std::string Text(const ole::Variant& params, int i) {
    const int lo = ole::VarArrayLowBound(params, 1);
    const ole::Variant& v = params[lo + i];
    return v.IsEmpty() || v.IsNull() ? std::string() : rtl::Trim(ole::VarToStr(v));
}

} // namespace

// The file version the new-file check compares (win::GetFileVersion).
ORVANE_FILE_VERSION("1.0.0.1")

extern "C" JOBS_EXPORT reportcounter::ISvrController* GetSvrController() {
    return new TWriteOffJob;
}

extern "C" JOBS_EXPORT void ConfirmWriteOff(const ole::Variant& params, std::string* message) {
    if (!ole::VarIsArray(params) || ole::VarArrayLength(params) != 5)
        throw jobs::EWriteOff("ConfirmWriteOff wants [company id, user id, company database, "
                              "document type, document number]");
    db::TADOConnection conn(nullptr);
    Open(conn);
    std::string companyDb = Text(params, 2);
    if (companyDb.empty()) companyDb = jobs::CompanyDatabaseOf(conn, Text(params, 0));
    const jobs::TConfirmResult r =
        jobs::ConfirmWriteOff(conn, companyDb, Text(params, 3), Text(params, 4), Text(params, 1));
    if (message) *message = r.Message();
}
