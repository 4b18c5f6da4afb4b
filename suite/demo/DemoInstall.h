// The demo installation: the registry file, the client and server profiles, the folders an
// installed workstation has, and the system and company databases with the demo data set. The
// tests lay out their throw-away installations with it too.
#pragma once

#include "suite/demo/DemoData.h"

#include <string>
#include <vector>

namespace demo {

enum class TDemoDatabase {
    None,      // profiles and folders only (the profiles still name the SQLite files)
    SQLite,    // Data/Ranvel.db and Data/COMP01.db
    PostgreSQL // the server in PgServer: system tables in public, the company in schema comp01
};

struct TDemoOptions {
    bool PerUserProfiles = false;   // registry ProfileType "1": profiles below Profile/<user>/
    std::string UICodePage = "936"; // [CodePage] of both profiles
    std::string DBCodePage = "936";
    std::string ComputerName = "127.0.0.1"; // [Server Information] ComputerName
    int ServerPort = 211;
    std::string MainPassword = "Orvane#2026"; // stored scrambled in OrvaneS.ini
    std::string LangType = "CHS";
    TDemoDatabase Database = TDemoDatabase::None;
    // PostgreSQL connection settings: "Host=...;Port=...;Database=...;User ID=...;Password=...".
    // The database must be empty or hold an earlier demo installation.
    std::string PgServer;
    TDataOptions Data;
    int64_t BulkDocuments = 0; // open documents added for kBulkCustomer (benchmarks)
    // The new-file check of the server libraries (docs/download.md): the upgrade switch
    // (registry "GoAhead") on, and these built libraries packed into S_PKG as
    // "<file name in lower case>.zip", the server's packed copies.
    bool Upgrade = false;
    std::vector<std::string> PackedLibraries;
    // Job server libraries (paths) copied into the server package folder S_PKG/, replacing
    // copies there; orvane-demo gives WODB57S.so. A file that is missing is refused.
    std::vector<std::string> ServerLibraries;
};

struct TDemoLayout {
    std::string Root;         // the installation folder, with a trailing "/"
    std::string RegistryFile; // point ORVANE_REGISTRY at it
    std::string ClientIni;
    std::string ServerIni;
    // Files of an earlier installation that differed and were replaced (kept as <file>.bak).
    std::vector<std::string> Replaced;
    // The system database's connection string (password included); empty without databases.
    std::string ConnectionString;
    TDataSummary Data;               // what the data set holds
    std::vector<std::string> Packed; // the packed copies in S_PKG
};

// Creates an installation in folder, or refreshes one laid out there before. Refuses (with
// rtl::EInOutError) an empty path, the root folder, a file, and a folder that holds anything
// but an installation of ours; throws rtl::EInOutError naming a file that could not be written.
// Databases are made anew each time: earlier SQLite files are kept as <file>.bak (and listed
// in Replaced); a PostgreSQL database holding tables that are not a demo installation's is
// refused (rtl::EInOutError), untouched.
TDemoLayout CreateDemoInstallation(const std::string& folder, const TDemoOptions& options = {});

// The system database's connection string as a service finds it in a server profile laid out
// here: [DBE Setting] MainConnectString, and for a server the password unscrambled from XXXXXX
// (quoted when it holds ";" or quotes). Empty when the profile names no connection string.
std::string SystemConnectionString(const std::string& serverIni);

// Packs one file into the zip packed (entry: the file's name, with its modification time),
// written under a temporary name and renamed into place. A zip that already holds just that
// file with the same size and time is left as it is, so its modification time, the stamp the
// upgrade check compares, stays.
// Throws rtl::EInOutError naming the file that could not be read or written.
void PackFile(const std::string& file, const std::string& packed);

// The registry file's text for an installation in root.
std::string DemoRegistryText(const std::string& root, const TDemoOptions& options);

} // namespace demo
