/*
 * Lays out a demo installation in a folder: it checks the target, creates the subfolders, writes a
 * marker file and the help page, can build and fill a SQLite or PostgreSQL database, and then
 * writes the registry file and the two profiles with CR LF line ends. CreateDemoInstallation runs
 * these steps in that order, and CheckTarget runs before anything is written. WriteOwnFile and
 * SetAside share the layout's Replaced list, which collects each earlier file moved aside as .bak.
 * MainDatabase feeds both the server profile and the PostgreSQL check, and SystemConnectionString
 * reads back what ServerProfile wrote.
 */
#include "suite/demo/DemoInstall.h"

#include "services/OrvaneINI.h"

#include "platform/db/ADODB.h"
#include "platform/db/SqlEngine.h"

#include "platform/rtl/SysUtils.h"
#include "platform/win/IniFiles.h"
#include "platform/win/Paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace demo {

namespace {

// The file an installation of ours carries in its root; a folder without it is not ours.
constexpr const char* kMarker = ".orvane-demo";

// Binary mode means no newline translation, so Crlf's line ends reach the disk as built. The
// second test of f catches both a failed open and a failed write.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f << text;
    if (!f) throw rtl::EInOutError("Cannot write " + path + ": " + std::strerror(errno), errno);
}

// Writes a file of the installation; a copy that differs from what it would write (edited by
// hand, say) is kept as <file>.bak and reported, never silently lost.
void WriteOwnFile(const std::string& path, const std::string& text,
                  std::vector<std::string>& replaced) {
    // With ec, a path that cannot be inspected counts as absent, and the file is then written over
    // without a backup.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        // An identical file is not rewritten and not reported, so its modification time stays.
        if (old == text) return;
        // std::filesystem::rename replaces an existing .bak, so only the latest differing copy is
        // kept.
        std::filesystem::rename(path, path + ".bak", ec);
        if (ec)
            throw rtl::EInOutError("Cannot keep " + path + " as " + path + ".bak: " + ec.message(),
                                   ec.value());
        replaced.push_back(path);
    }
    WriteText(path, text);
}

// Refuses folders an installation must not be laid into: none given, the root, a file, or a
// folder holding anything but an installation of ours.
void CheckTarget(const std::string& folder, const std::string& root) {
    // The empty test uses folder as given, because root has already had a delimiter appended.
    if (rtl::Trim(folder).empty())
        throw rtl::EInOutError("No installation folder given (the path is empty)", EINVAL);
    namespace fs = std::filesystem;
    std::error_code ec;
    // weakly_canonical resolves ".." and links of existing parts, so a path such as "/tmp/.." is
    // refused as the root too.
    const fs::path abs = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (abs == abs.root_path())
        throw rtl::EInOutError("Refusing to lay an installation into the root folder " + root,
                               EINVAL);
    // Without this, a plain file given as "x/" would fail its status check and read as missing,
    // slipping past the is_directory test below. At least one character is kept, so "/" stays "/".
    std::string bare = root;
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    const fs::file_status st = fs::status(bare, ec);
    // A folder that does not exist yet is accepted; CreateDemoInstallation creates it afterwards.
    if (!fs::exists(st)) return;
    if (!fs::is_directory(st))
        throw rtl::EInOutError(root + " exists and is not a folder", ENOTDIR);
    // The marker is enough: an earlier installation is refreshed whatever else its folder holds.
    if (fs::exists(fs::path(root) / kMarker)) return;
    if (fs::directory_iterator(root, ec) != fs::directory_iterator())
        throw rtl::EInOutError(root + " is not empty and holds no demo installation; give an "
                                      "empty or a new folder",
                               ENOTEMPTY);
}

const char* const kHelpPage =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
    "<title>WODB57 坏账处理作业</title></head>\n<body><h1>坏账处理作业 (WODB57)</h1>\n"
    "<p>选择客户与坏账日期, 点 \"下一步\" 列出未收的应收单据; 取消不转销的单据, 填写原因, "
    "再以 \"后台处理\" 或 \"直接处理\" 提交。</p></body></html>\n";

// Profiles are Windows text files: CR LF line ends.
std::string Crlf(const std::string& text) {
    // Each "\n" gains a "\r" before it, so "a\nb" becomes "a\r\nb".
    std::string r;
    for (char c : text) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}

// Registry-file string values need backslashes and quotes escaped, so "C:\Demo\" becomes
// "C:\\Demo\\".
std::string RegEscape(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\\' || c == '"') r += '\\';
        r += c;
    }
    return r;
}

// Option values are pasted in unescaped, so a value holding a line end would start a new key.
std::string ClientProfile(const TDemoOptions& o) {
    return "; Orvane client profile\n"
           "[Server Information]\n"
           "ComputerName=" +
           o.ComputerName +
           "\n"
           "ServerPort=" +
           std::to_string(o.ServerPort) +
           "\n"
           "SupportCallBack=0\n"
           "\n"
           "[CodePage]\n"
           "UICodePage=" +
           o.UICodePage +
           "\n"
           "DBCodePage=" +
           o.DBCodePage +
           "\n"
           "\n"
           "[Client Components]\n"
           "LangType=" +
           o.LangType +
           "\n"
           "\n"
           "[WorkDLLPath]\n"
           "Path1=\\C_PKG\n"
           "\n"
           "[ProductVersion]\n"
           "Version=8.7.4\n"
           "\n"
           "[UserDefine]\n"
           "CreateGifBeforeSendEF=Y\n"
           "\n"
           "[TaskMessageCenter Setting]\n"
           "AutoCheckNewMsg=1\n"
           "CheckInterval=5\n"
           "PopupMsg=1\n"
           "LoginCheck=0\n";
}

// What the server profile says about the main database.
struct TMainDB {
    std::string Type, Name, Server, Port, User, Password, ConnectString;
};

// The None and SQLite choices both describe the SQLite file, so a profile-only installation still
// names Data/Ranvel.db.
TMainDB MainDatabase(const std::string& root, const TDemoOptions& o) {
    TMainDB m;
    if (o.Database != TDemoDatabase::PostgreSQL) {
        m.Type = "SQLITE";
        m.Name = root + "Data/Ranvel.db";
        m.Server = "127.0.0.1";
        m.User = "sa";
        m.Password = o.MainPassword;
        m.ConnectString = "Provider=SQLite;Data Source=" + m.Name;
        return m;
    }
    const db::sql::TConnectionSettings pg = db::sql::ParseConnectionString(o.PgServer);
    m.Type = "POSTGRESQL";
    // Each key falls back to the next. For example, "Server=db1;Initial Catalog=demo;User=u" gives
    // Server db1, Name demo and User u, and no Port, so ConnectString leaves Port out.
    m.Server = pg.Get("Host", pg.Get("Server", pg.Get("Data Source")));
    m.Port = pg.Get("Port");
    m.Name = pg.Get("Database", pg.Get("Initial Catalog"));
    m.User = pg.Get("User ID", pg.Get("User"));
    m.Password = pg.Get("Password");
    // Without the password: that is kept scrambled under XXXXXX.
    m.ConnectString = "Provider=PostgreSQL;Host=" + m.Server +
                      (m.Port.empty() ? "" : ";Port=" + m.Port) + ";Database=" + m.Name +
                      ";User ID=" + m.User;
    return m;
}

// The password goes through EncodeSQLSa under the key XXXXXX, and SystemConnectionString decodes
// it from there. MainServerPort is written only when a port was given.
std::string ServerProfile(const std::string& root, const TDemoOptions& o) {
    const TMainDB m = MainDatabase(root, o);
    return "; Orvane server profile\n"
           "[CodePage]\n"
           "UICodePage=" +
           o.UICodePage +
           "\n"
           "DBCodePage=" +
           o.DBCodePage +
           "\n"
           "\n"
           "[DBE Setting]\n"
           "MainAlias=Ranvel\n"
           "MainUserName=" +
           m.User +
           "\n"
           "XXXXXX=" +
           EncodeSQLSa(m.Password) +
           "\n"
           "MainDBType=" +
           m.Type +
           "\n"
           "MainDBName=" +
           m.Name +
           "\n"
           "MainServerName=" +
           m.Server + "\n" + (m.Port.empty() ? std::string() : "MainServerPort=" + m.Port + "\n") +
           "MainConnectString=" + m.ConnectString +
           "\n"
           "MainCompanyDB=" +
           kCompanyDB +
           "\n"
           "MainConnectionTimeOut=300\n"
           "MainCommandTimeOut=3000\n"
           "TempAlias=RanvelTemp\n"
           "TempUserName=sa\n"
           "TempPassword=" +
           EncodeSQLSa("") +
           "\n"
           "TempDBType=PARADOX\n"
           "TempDBName=" +
           root +
           "Data/Temp\n"
           "TempDriverName=PostgreSQL\n"
           "TempConnectionTimeOut=300\n"
           "TempCommandTimeOut=3000\n"
           "DataBaseCodeOrder=Chinese_PRC_BIN\n"
           "EctAlias=EDIDATA\n"
           "EctUserName=sa\n"
           "EctPassword=edi\n"
           "SystemControlAddress=\n"
           "OtherSystemControlAddress=\n"
           "\n"
           "[DBPasswordCtrl]\n"
           "ComputerName=127.0.0.1\n"
           "ServerPort=211\n"
           "ClientSocketPort=1024\n"
           "SupportCallBack=0\n"
           "\n"
           "[WorkDLLPath]\n"
           "Path1=\\S_PKG\n"
           "\n"
           "[ProductVersion]\n"
           "Version=8.7.4\n";
}

// Moves an earlier database file aside as <file>.bak, so that a new one is made.
void SetAside(const std::string& path, std::vector<std::string>& replaced) {
    // The file is renamed, not deleted, and the name is added to Replaced so the caller can report
    // it.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::filesystem::rename(path, path + ".bak", ec);
    if (ec)
        throw rtl::EInOutError("Cannot keep " + path + " as " + path + ".bak: " + ec.message(),
                               ec.value());
    replaced.push_back(path);
    // SQLite's side files of the old database are removed so the new file does not pick them up.
    // Failures here are ignored through ec.
    for (const char* extra : {"-journal", "-wal", "-shm"})
        std::filesystem::remove(path + extra, ec);
}

// The table that marks a PostgreSQL database as a demo installation's.
constexpr const char* kPgMarker = "orvane_demo";

// Refuses a PostgreSQL database that holds tables of something else.
void CheckPgTarget(db::TADOConnection& conn, const std::string& where) {
    // N counts the tables in public and in the company schema, lowercased because PostgreSQL folds
    // unquoted names. M is 1 when the marker table exists in public.
    const ole::Variant r = conn.SelectRows(
        "SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE table_schema IN "
        "('public', :S)) AS N, (SELECT COUNT(*) FROM information_schema.tables WHERE "
        "table_schema = 'public' AND table_name = :M) AS M",
        "N,M", {{"S", rtl::LowerCase(kCompanyDB)}, {"M", kPgMarker}});
    // An empty database (N "0") passes, and so does one carrying the marker. Anything else is
    // refused before any statement changes it.
    if (ole::VarToStr(r[0][0]) != "0" && ole::VarToStr(r[0][1]) == "0")
        throw rtl::EInOutError(where + " holds tables and no demo installation; give an empty "
                                       "database",
                               ENOTEMPTY);
}

// The connection string kept in the layout includes the PostgreSQL password as given in PgServer.
void CreateDatabases(TDemoLayout& l, const TDemoOptions& o) {
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    const bool pg = o.Database == TDemoDatabase::PostgreSQL;
    if (pg) {
        if (rtl::Trim(o.PgServer).empty())
            throw rtl::EInOutError("No PostgreSQL server given", EINVAL);
        l.ConnectionString = "Provider=PostgreSQL;" + o.PgServer;
        conn.SetConnectionString(l.ConnectionString);
        conn.Open();
        // The check runs before the marker is created; in the other order, every database would
        // look like a demo installation.
        CheckPgTarget(conn, "PostgreSQL database " + MainDatabase(l.Root, o).Name);
        // The marker is made before the drop, so a failure later on still leaves the database
        // recognisable to a rerun.
        conn.Execute(std::string("CREATE TABLE IF NOT EXISTS ") + kPgMarker +
                     " (NOTE VARCHAR(80))");
        // CASCADE drops the old company tables with the schema. CreateDemoSchema then drops and
        // recreates the system tables in public itself.
        conn.Execute(std::string("DROP SCHEMA IF EXISTS ") + kCompanyDB + " CASCADE");
    } else {
        // Both files are moved aside before opening, so ";Create=True" makes fresh ones. That
        // suffix is only used for this open and is not stored in ConnectionString.
        const std::string system = l.Root + "Data/Ranvel.db";
        SetAside(system, l.Replaced);
        SetAside(l.Root + "Data/" + kCompanyDB + ".db", l.Replaced);
        l.ConnectionString = "Provider=SQLite;Data Source=" + system;
        conn.SetConnectionString(l.ConnectionString + ";Create=True");
        conn.Open();
        // A half-made demo is made again, not recovered: no waiting for the disk on each of
        // the schema's statements. Naming the company file attaches (and creates) it.
        conn.Execute("PRAGMA synchronous=OFF");
        conn.SelectRows(std::string("SELECT COUNT(*) AS N FROM ") + kCompanyDB + "..sqlite_master");
        conn.Execute(std::string("PRAGMA ") + kCompanyDB + ".synchronous=OFF");
    }
    // The tables are created on this connection first; FillDemoData and AddBulkDocuments write
    // into them.
    CreateDemoSchema(conn, kCompanyDB);
    l.Data = FillDemoData(conn, o.Data, kCompanyDB);
    // Bulk documents come after FillDemoData because their numbers follow the customer's earlier
    // ones.
    if (o.BulkDocuments > 0) AddBulkDocuments(conn, o.BulkDocuments, kBulkCustomer, kCompanyDB);
    conn.Close();
}

} // namespace

// For any type other than POSTGRESQL, or when no connection string is set, the string is returned
// as stored.
std::string SystemConnectionString(const std::string& serverIni) {
    const win::TIniFile ini(serverIni);
    std::string r = ini.ReadString("DBE Setting", "MainConnectString", "");
    if (r.empty() ||
        rtl::UpperCase(ini.ReadString("DBE Setting", "MainDBType", "")) != "POSTGRESQL")
        return r;
    const std::string password = DecodeSQLSa(ini.ReadString("DBE Setting", "XXXXXX", ""));
    // When the decoded password is empty, no Password key is added.
    if (password.empty()) return r;
    const bool plain = password.find_first_of(";\"'") == std::string::npos;
    // A password holding ";" or quotes is wrapped in double quotes, or in single quotes when it
    // holds a double quote. For example, p;w becomes Password="p;w".
    const char quote = password.find('"') == std::string::npos ? '"' : '\'';
    return r + ";Password=" + (plain ? password : quote + password + quote);
}

std::string DemoRegistryText(const std::string& root, const TDemoOptions& o) {
    // The root is escaped once and used for both ClientPath and ServerPath.
    std::string r = RegEscape(root);
    return "Windows Registry Editor Version 5.00\n"
           "\n"
           "[HKEY_LOCAL_MACHINE\\Software\\KTR\\Orvane]\n"
           "\"ClientPath\"=\"" +
           r +
           "\"\n"
           "\"ServerPath\"=\"" +
           r +
           "\"\n"
           "\"ProfileType\"=\"" +
           std::string(o.PerUserProfiles ? "1" : "0") +
           "\"\n"
           "\n"
           "[HKEY_LOCAL_MACHINE\\Software\\PLOV\\Halvord]\n"
           "\"GoAhead\"=\"0\"\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\InprocServer32]\n"
           "@=\"ReportCounterS.so\"\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\RanvelWorkCenter.Manager\\InprocServer32]\n"
           "@=\"RanvelWorkCenter.so\"\n";
}

TDemoLayout CreateDemoInstallation(const std::string& folder, const TDemoOptions& o) {
    TDemoLayout l;
    // The root is normalised to the native form with a trailing delimiter, which every path below
    // relies on when appending subfolders.
    l.Root = win::IncludeTrailingPathDelimiter(win::NativePath(folder));
    CheckTarget(folder, l.Root);
    // The options are checked before any folder is created, so a refused request leaves the disk
    // untouched.
    if (o.BulkDocuments > 0 && o.Database == TDemoDatabase::None)
        throw rtl::EInOutError("Open documents for benchmarks need a database (SQLite or "
                               "PostgreSQL), not none",
                               EINVAL);
    // The empty entry creates the root itself.
    for (const char* sub : {"", "C_PKG", "S_PKG", "MultiLanguage/CHS", "MultiLanguage/CHT",
                            "MultiLanguage/ENG", "Log", "Data", "Help/WOD"}) {
        std::string dir = l.Root + sub;
        // ForceDirectories also creates missing parents, so a new nested folder path works.
        if (!win::ForceDirectories(dir))
            throw rtl::EInOutError("Cannot create folder " + dir + ": " + std::strerror(errno),
                                   errno);
    }
    std::string profileDir = l.Root;
    if (o.PerUserProfiles) {
        // The per-user folder exists but holds no profile: the readers fall back to the
        // installation's own files, as on a fresh workstation.
        win::ForceDirectories(l.Root + "Profile");
    }
    l.RegistryFile = l.Root + "registry.reg";
    l.ClientIni = profileDir + "OrvaneC.ini";
    l.ServerIni = profileDir + "OrvaneS.ini";
    // The marker is written before the databases, so if they fail, a rerun still accepts the
    // partly filled folder through CheckTarget.
    WriteText(l.Root + kMarker, "An installation laid out by orvane-demo.\n");
    // The write-off job's help page, as the work center's CallHelp finds it (docs/workcenter.md).
    WriteOwnFile(l.Root + "Help/WOD/13570000.htm", kHelpPage, l.Replaced);
    // The databases are built before the profiles are written, so a database failure leaves the
    // earlier profiles and registry file as they were.
    if (o.Database != TDemoDatabase::None) CreateDatabases(l, o);
    WriteOwnFile(l.RegistryFile, Crlf(DemoRegistryText(l.Root, o)), l.Replaced);
    WriteOwnFile(l.ClientIni, Crlf(ClientProfile(o)), l.Replaced);
    WriteOwnFile(l.ServerIni, Crlf(ServerProfile(l.Root, o)), l.Replaced);
    return l;
}

} // namespace demo
