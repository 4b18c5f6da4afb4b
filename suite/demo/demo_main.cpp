// orvane-demo [options] [folder]: lays out the demo installation with its databases and shows
// what the configuration readers find in it.
//
//   --postgres SETTINGS  the databases on a PostgreSQL server instead of SQLite files, e.g.
//                        "Host=db.example;Port=5432;Database=orvane;User ID=orvane;Password=..."
//                        (the database must be empty or hold an earlier demo installation)
//   --documents N        also N open documents of customer C9999, for benchmarks
//   --no-database        profiles and folders only
//   --pack LIBRARY       packs this server library into S_PKG for the new-file check (may be
//                        repeated; default: the report counter's library of the build)
//   --no-upgrade         the upgrade switch off and nothing packed
#include "suite/demo/DemoInstall.h"

#include "services/KTDownLoadNewFileU.h"
#include "services/OrvaneINI.h"

#include "platform/ole/Variant.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <vector>

namespace {

// One indented row: the name left-aligned in 26 columns, then the value.
void Show(const char* name, const std::string& value) {
    std::printf("  %-26s %s\n", name, value.c_str());
}

std::string ModeText(uint8_t v) {
    // Converted to int first, so the mode prints as a number rather than as a character.
    return std::to_string(int(v));
}

std::string ListText(const rtl::TStrings& list) {
    // Joins the entries with "; "; an empty list gives "".
    std::string r;
    for (int i = 0; i < list.Count(); ++i)
        r += (i ? "; " : "") + list[i];
    return r;
}

// "read", or what failed with its code and reason.
std::string Outcome(const TOrvaneIniBase& ini) {
    // Succeeded without a Problem is a clean read; Succeeded with a Problem means some value fell
    // back to a default. Code and reason are added only when present, as in "failed <code>
    // (<reason>)".
    if (ini.Succeeded() && ini.Problem.empty()) return "read";
    std::string s = ini.Succeeded() ? "read with defaults" : "failed";
    if (!ini.ErrorCode.empty()) s += " " + ini.ErrorCode;
    if (!ini.Problem.empty()) s += " (" + ini.Problem + ")";
    return s;
}

// Runs the new-file check on each packed library as the job does before it runs its server
// library, with the file information the work center answers for the server's copy.
void CheckPackedLibraries(const demo::TDemoLayout& l, const demo::TDemoOptions& o) {
    // The download library of the build, unless the caller points elsewhere.
    setenv("ORVANE_LIBRARY_PATH", ORVANE_DEMO_DOWNLOAD_DIR, 0);
    std::printf("\nNew-file check (upgrade switch on):\n");
    // o.PackedLibraries is indexed with the same i as l.Packed, so the two lists are read as
    // parallel, one packed file per given library.
    for (size_t i = 0; i < l.Packed.size(); ++i) {
        const std::string name = win::ExtractFileName(o.PackedLibraries[i]);
        const std::string local = l.Root + "S_PKG/" + name;
        // The packed file's modification time stands for the server copy's: formatted as
        // yyyy/mm/dd hh:mm:ss in local time, it goes into the <Modify> element that
        // UpdateFileFromServer reads.
        const time_t zipTime = time_t(win::FileAge(l.Packed[i]));
        std::tm tm{};
        localtime_r(&zipTime, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &tm);
        const std::string info =
            "<Modify>" + std::string(stamp) + "</Modify><Path>" + local + "</Path>";
        // The local file's age before the check tells afterwards whether it was replaced: a
        // changed age reads as installed, an unchanged one as current.
        const int64_t before = win::FileAge(local);
        std::string failure;
        const bool ok = UpdateFileFromServer(info, local, false, failure);
        const std::string outcome = !ok ? "failed: " + failure
                                    : win::FileAge(local) != before
                                        ? "installed from " + l.Packed[i]
                                        : "current";
        Show(("S_PKG/" + name).c_str(), outcome);
    }
}

// The write-off's server library: in $ORVANE_LIBRARY_PATH, beside this program, or where the
// build made it; "" when none is found.
std::string FindJobLibrary(const std::string& file) {
    // Search order: each non-empty ':'-separated entry of ORVANE_LIBRARY_PATH, then the
    // executable's folder, then the build's folder when it is defined; the first folder holding
    // the file wins.
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("ORVANE_LIBRARY_PATH"))
        for (const std::string& d : rtl::SplitString(env, ":"))
            if (!d.empty()) dirs.push_back(d);
    dirs.push_back(win::ExtractFilePath(win::GetExeFileName()));
#ifdef ORVANE_JOB_LIBRARY_DIR
    dirs.push_back(ORVANE_JOB_LIBRARY_DIR);
#endif
    for (const std::string& d : dirs)
        if (win::FileExists(win::IncludeTrailingPathDelimiter(d) + file))
            return win::IncludeTrailingPathDelimiter(d) + file;
    return {};
}

int Usage() {
    std::fprintf(stderr, "usage: orvane-demo [--postgres SETTINGS] [--documents N] "
                         "[--no-database] [--pack LIBRARY]... [--no-upgrade] "
                         "[installation folder]\n"
                         "  SETTINGS: \"Host=...;Port=...;Database=...;User ID=...;"
                         "Password=...\"\n");
    // Exit code 2 marks a usage error, returned for -h and --help too.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    demo::TDemoOptions options;
    options.Database = demo::TDemoDatabase::SQLite;
    options.Upgrade = true;
    // The build's library is the default pack list; the first --pack clears it, so given libraries
    // replace it rather than add to it.
    options.PackedLibraries = {ORVANE_DEMO_PACKED_LIBRARY};
    bool packGiven = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") return Usage();
        // An option that needs a value but is last fails its i + 1 < argc test and falls to the
        // '-' branch, which prints the usage.
        if (a == "--postgres" && i + 1 < argc) {
            options.Database = demo::TDemoDatabase::PostgreSQL;
            options.PgServer = argv[++i];
        } else if (a == "--documents" && i + 1 < argc) {
            char* end = nullptr;
            // The whole argument must be consumed: "12x" leaves end on 'x' and is refused, as is a
            // negative count; an empty argument parses as 0 and is accepted.
            options.BulkDocuments = std::strtoll(argv[++i], &end, 10);
            if (*end || options.BulkDocuments < 0) {
                std::fprintf(stderr, "orvane-demo: --documents wants a count, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (a == "--no-database") {
            options.Database = demo::TDemoDatabase::None;
        } else if (a == "--pack" && i + 1 < argc) {
            if (!packGiven) options.PackedLibraries.clear();
            packGiven = true;
            options.PackedLibraries.push_back(argv[++i]);
        } else if (a == "--no-upgrade") {
            options.Upgrade = false;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (folder.empty()) {
            folder = a;
        } else {
            return Usage();
        }
    }
    // --no-upgrade empties the pack list whatever the order of the options.
    if (!options.Upgrade) options.PackedLibraries.clear();
    // Without a folder argument the installation goes into "installation" beside the executable.
    if (folder.empty()) folder = win::ExtractFilePath(win::GetExeFileName()) + "installation";
    // A missing server library is not fatal: the installation is still made, only without it in
    // S_PKG.
    if (const std::string lib = FindJobLibrary("WODB57S.so"); !lib.empty())
        options.ServerLibraries.push_back(lib);
    else
        std::fprintf(stderr, "orvane-demo: WODB57S.so not found; the package folder S_PKG/ "
                             "stays without the write-off's server library\n");
    try {
        demo::TDemoLayout l = demo::CreateDemoInstallation(folder, options);
        // ORVANE_REGISTRY is overwritten so the profile readers below find this installation's
        // registry file; ORVANE_ACP keeps a value the caller set, since its last setenv argument
        // is 0.
        setenv("ORVANE_REGISTRY", l.RegistryFile.c_str(), 1);
        // The demo is a simplified-Chinese workstation unless the caller says otherwise.
        setenv("ORVANE_ACP", "936", 0);
        std::printf("Demo installation in %s\n", l.Root.c_str());
        std::printf("  registry file              %s  (ORVANE_REGISTRY)\n\n",
                    l.RegistryFile.c_str());

        for (const std::string& f : l.Replaced)
            std::printf("  replaced %s (the earlier copy is kept as %s.bak)\n", f.c_str(),
                        f.c_str());
        // The database summary is printed only when some table rows were recorded.
        if (!l.Data.Rows.empty()) {
            std::string where = l.ConnectionString;
            // Searched in upper case, so any spelling of "Password=" is found; everything from
            // there on is cut, so settings after the password are hidden too.
            const size_t pw = rtl::UpperCase(where).find("PASSWORD=");
            if (pw != std::string::npos) where = where.substr(0, pw) + "Password=***";
            std::printf("Databases: %s (company %s, database %s)\n", where.c_str(),
                        demo::kCompanyID, demo::kCompanyDB);
            std::string counts;
            for (const auto& [table, rows] : l.Data.Rows)
                counts += (counts.empty() ? "" : ", ") + table + " " + std::to_string(rows);
            std::printf("  rows: %s\n", counts.c_str());
            if (options.BulkDocuments > 0)
                std::printf("  and %lld open documents of customer %s\n",
                            static_cast<long long>(options.BulkDocuments), demo::kBulkCustomer);
            std::printf("  users (see docs/demo-data.md for their passwords):");
            for (const demo::TDemoUser& u : demo::DemoUsers())
                std::printf(" %s", u.ID);
            std::printf("\n\n");
        }

        TOrvaneIniC c;
        std::printf("Client profile (%s): %s\n", c.IniFileName.c_str(), Outcome(c).c_str());
        Show("ClientPath", c.ClientPath);
        Show("UserName", c.UserName);
        std::string servers;
        // Servers is read as a two-dimensional array: for each index of the second dimension, the
        // entries 0 and 1 are joined by ':'.
        if (ole::VarIsArray(c.Servers))
            for (int i = 0; i <= ole::VarArrayHighBound(c.Servers, 2); ++i)
                servers += (i ? ", " : "") + ole::VarToStr(c.Servers.At({0, i})) + ":" +
                           ole::VarToStr(c.Servers.At({1, i}));
        Show("Servers", servers);
        Show("SystemCodePage", c.SystemCodePage);
        Show("UICodePage / DBCodePage", c.UICodePage + " / " + c.DBCodePage);
        Show("UIConvertMode / DBConvert",
             ModeText(c.UIConvertMode) + " / " + ModeText(c.DBConvertMode));
        Show("LangType", c.LangType);
        Show("WorkDLLPaths", ListText(c.WorkDLLPaths));
        Show("ProductVersion", c.ProductVersion);

        TOrvaneIniS s;
        std::printf("\nServer profile (%s): %s\n", s.IniFileName.c_str(), Outcome(s).c_str());
        Show("ServerPath", s.ServerPath);
        Show("Main database",
             ole::VarToStr(s.DBSettings.At({0, 3})) + " " + ole::VarToStr(s.DBSettings.At({0, 4})));
        Show("Main user / password",
             ole::VarToStr(s.DBSettings.At({0, 1})) + " / " +
                 std::string(ole::VarToStr(s.DBSettings.At({0, 2})).size(), '*'));
        Show("Temp password", ole::VarToStr(s.DBSettings.At({1, 2})).empty() ? "(blank)" : "(set)");
        Show("DBKind", std::to_string(int(s.DBKind)));
        Show("SystemControlAddress", s.SystemControlAddress);
        Show("WorkDLLPaths", ListText(s.WorkDLLPaths));
        // The new-file check runs only with the upgrade switch on, after both profiles were shown.
        if (options.Upgrade) CheckPackedLibraries(l, options);
        // Exit 0 only when both profiles were read; a failed profile gives 1, as does any
        // exception while making the installation.
        return c.Succeeded() && s.Succeeded() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvane-demo: %s\n", e.what());
        return 1;
    }
}
