// The work center "RanvelWorkCenter.Manager": the shell's services for the job forms. The
// manager hands out three service objects: the counter (system parameters, message texts and
// the generic server calls, SimpleSQL among them), the validator (code checks and table
// queries over the catalogues) and the lookup service (lookup windows, date and phrase
// pickers). docs/workcenter.md lists the members, the catalogues and their kinds.
#pragma once

#include "platform/ole/ComObj.h"

#include <string>
#include <vector>

namespace workcenter {

inline constexpr const char* ProgID = "RanvelWorkCenter.Manager";

struct TWorkCenterConfig {
    std::string ConnectionString;         // the system database, password included
    std::string ClientPath;               // the installation's client folder, with "/"
    std::vector<std::string> PackageDirs; // server package folders, each ending in "/"
    bool English = false;                 // the interface's code page is 437
    int VersionType = 1;
    int ProductID = 3;
};

// Reads the installation: the system database from OrvaneS.ini ([DBE Setting]
// MainConnectString with the password of XXXXXX; [WorkCenter] ConnectionString overrides it),
// the server package folders, the client folder and code page from the registry and
// OrvaneC.ini, and [WorkCenter] VersionType / ProductID of OrvaneS.ini.
TWorkCenterConfig ConfigFromInstallation();

// A new manager object (owned by the caller).
ole::IDispatch* NewManager(TWorkCenterConfig config);

// SimpleSQL's guard: the statement with every "$$" outside literals, quoted names and comments
// replaced by companyDB + "..". Raises rtl::EOleError with the reason unless the text is one
// statement that only reads (SELECT, or WITH ... SELECT; a trailing ";" is allowed).
std::string ReadOnlyStatement(const std::string& sql, const std::string& companyDB);

} // namespace workcenter
