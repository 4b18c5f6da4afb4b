// wodb57-confirm --company ID [--user USER] <document type> <document number>
// Confirms a pending bad-debt write-off in the installation's database ($ORVANE_REGISTRY):
// the document becomes confirmed and its documents' open balances drop by what it wrote off.
// Exit status 0 confirmed, 1 refused or failed (the reason on stderr), 2 usage.
#include "suite/jobs/WriteOff.h"

#include "platform/db/ADODB.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: wodb57-confirm --company ID [--user USER] <document type> "
                         "<document number>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string company, user, type, number;
    if (const char* u = std::getenv("USER")) user = u;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--company" || a == "--user") && i + 1 < argc)
            (a == "--company" ? company : user) = argv[++i];
        else if (a == "-h" || a == "--help" || (!a.empty() && a[0] == '-'))
            return Usage();
        else if (type.empty())
            type = a;
        else if (number.empty())
            number = a;
        else
            return Usage();
    }
    if (company.empty() || type.empty() || number.empty()) return Usage();
    try {
        db::TADOConnection conn(nullptr);
        conn.SetLoginPrompt(false);
        conn.SetConnectionString(jobs::InstallationConnectionString());
        conn.Open();
        const jobs::TConfirmResult r =
            jobs::ConfirmWriteOff(conn, jobs::CompanyDatabaseOf(conn, company), type, number, user);
        std::printf("%s\n", r.Message().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wodb57-confirm: %s\n", e.what());
        return 1;
    }
}
