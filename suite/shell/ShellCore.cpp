/*
 * Implements the shell's windowless core on the system database: reading the installation from the
 * client profile and the report counter's configuration, checking log-ins, listing installed
 * programs by looking for their libraries in the package folders, and reading or cancelling the
 * user's jobs in the RCJOB queue. Every query goes through SelectRows, whose result is read as
 * rows[row][column]. VarArrayHighBound(rows, 1) gives the last row index, so a negative bound
 * means no rows. TLogin keeps its failure count and session across calls, so the lock only works
 * when Check is called on the same object each time.
 */
#include "suite/shell/ShellCore.h"

#include "suite/demo/PasswordHash.h"
#include "suite/reportcounter/ReportCounter.h"

#include "services/OrvaneINI.h"

#include "platform/db/ADODB.h"
#include "platform/db/SqlDialect.h"
#include "platform/ole/Variant.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Paths.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace shell {

using ole::Variant;

namespace {

// Every column is read as its trimmed string form, so values compare and display without
// surrounding blanks.
std::string Text(const Variant& v) {
    return rtl::Trim(ole::VarToStr(v));
}

} // namespace

// Problem keeps the profile's own message when it has one; the generic registry message below is
// only a fallback.
TInstallation ReadInstallation() {
    TInstallation inst;
    TOrvaneIniC client;
    for (int i = 0; i < client.WorkDLLPaths.Count(); ++i)
        inst.PackageDirs.push_back(win::IncludeTrailingPathDelimiter(client.WorkDLLPaths[i]));
    // The C_PKG fallback is used only when WorkDLLPaths lists nothing and a client path is known;
    // for example, client path "/opt/c" gives the single folder "/opt/c/C_PKG/".
    if (inst.PackageDirs.empty() && !client.ClientPath.empty())
        inst.PackageDirs.push_back(win::IncludeTrailingPathDelimiter(client.ClientPath) + "C_PKG/");
    inst.Problem = client.Problem;
    // Without a client path LogDir stays "", which keeps the run log in memory only.
    if (!client.ClientPath.empty())
        inst.LogDir = win::IncludeTrailingPathDelimiter(client.ClientPath) + "Log/";
    // The system database is where the report counter finds it (the server profile, or its
    // own [ReportCounter] ConnectionString).
    const reportcounter::TCounterConfig rc = reportcounter::ConfigFromInstallation();
    inst.ConnectionString = rc.ConnectionString;
    // The registry file named is $ORVANE_REGISTRY when it is set, else the default path in the
    // user's home.
    if (!client.Succeeded() && inst.Problem.empty())
        inst.Problem = "the client profile could not be read (registry " +
                       std::string(getenv("ORVANE_REGISTRY") ? getenv("ORVANE_REGISTRY")
                                                             : "$HOME/.orvane/registry.reg") +
                       ")";
    return inst;
}

// The login prompt is switched off before Open so that it applies to this opening; the caller owns
// the returned connection.
std::unique_ptr<db::TADOConnection> OpenSystemDatabase(const std::string& connectionString) {
    auto conn = std::make_unique<db::TADOConnection>(nullptr);
    conn->SetConnectionString(connectionString);
    conn->SetLoginPrompt(false);
    conn->Open();
    return conn;
}

// ---- the day's runs

TRunLog::TRunLog(std::string logDir) {
    // With no folder, FFile stays empty and Add keeps lines in memory only.
    if (logDir.empty()) return;
    // The file name carries the day's date, so a restart on the same day reloads that day's lines
    // and the next day starts empty.
    FFile = win::IncludeTrailingPathDelimiter(logDir) + "Shell_" +
            rtl::FormatDateTime("yyyymmdd", rtl::Now()) + ".log";
    // A missing file simply gives no lines, and blank lines are skipped, so loaded entries match
    // the ones Add stored.
    std::ifstream in(FFile);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) FLines.push_back(line);
}

std::string TRunLog::Add(const std::string& text) {
    std::string line = "[" + rtl::FormatDateTime("hh:nn:ss", rtl::Now()) + "] " + text;
    // Line breaks become spaces so each entry stays one line of the file and reloads as a single
    // entry.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    // The file is opened for appending on each call; if it cannot be opened nothing is written,
    // but the line is still kept in memory.
    if (!FFile.empty()) std::ofstream(FFile, std::ios::app) << line << "\n";
    FLines.push_back(line);
    return line;
}

// ---- log-in

TLogin::TLogin(db::TADOConnection& conn) : FConn(conn) {}

std::vector<TCompany> TLogin::Companies() const {
    // Companies come back ordered by id, with columns 0, 1 and 2 filling ID, Name and Database.
    const Variant rows = FConn.SelectRows("SELECT MB001, MB002, MB003 FROM KTRMB ORDER BY MB001");
    std::vector<TCompany> out;
    for (int i = 0; i <= ole::VarArrayHighBound(rows, 1); ++i)
        out.push_back({Text(rows[i][0]), Text(rows[i][1]), Text(rows[i][2])});
    return out;
}

std::string TLogin::DefaultCompany(const std::string& user) const {
    const Variant rows =
        FConn.SelectRows("SELECT MA007 FROM KTRMA WHERE MA001 = :U", "", {{"U", rtl::Trim(user)}});
    // A user without a row gets "".
    return ole::VarArrayHighBound(rows, 1) >= 0 ? Text(rows[0][0]) : std::string();
}

TLogin::TResult TLogin::Check(const std::string& user, const std::string& password,
                              const std::string& company) {
    // Once locked, no query runs and no password is checked.
    if (IsLocked()) return TResult::Locked;
    const Variant rows =
        FConn.SelectRows("SELECT MA001, MA002, MA004, MA006, MA008 FROM KTRMA WHERE MA001 = :U", "",
                         {{"U", rtl::Trim(user)}});
    // An unknown user costs the same hash as a known one, so the time taken tells nothing.
    static const std::string decoy = demo::HashPassword("-", demo::kPasswordIterations);
    const bool known = ole::VarArrayHighBound(rows, 1) >= 0;
    // The password is verified even for an unknown user, and known is tested only afterwards, so
    // both paths do the same hashing work and both end as Refused.
    const bool ok = demo::VerifyPassword(password, known ? Text(rows[0][2]) : decoy) && known;
    if (!ok) {
        ++FFailures;
        // The failure that reaches MaxAttempts answers Locked at once: with 3 attempts, the first
        // two failures give Refused and the third gives Locked.
        return IsLocked() ? TResult::Locked : TResult::Refused;
    }
    // Disabled is reported only after the password matched; the failure count is left as it is.
    if (rtl::UpperCase(Text(rows[0][3])) == "Y") return TResult::Disabled;
    // Company ids match case-insensitively after trimming. Success fills the session and resets
    // failures to 0, while an unknown company leaves the count unchanged.
    for (const TCompany& c : Companies())
        if (rtl::SameText(c.ID, rtl::Trim(company))) {
            FSession = {Text(rows[0][0]), Text(rows[0][1]), Text(rows[0][4]), c};
            FFailures = 0;
            return TResult::Ok;
        }
    return TResult::UnknownCompany;
}

std::string TLogin::Message(TResult r) const {
    switch (r) {
    case TResult::Ok:
        return "";
    case TResult::Refused: {
        // After one failure, left is 3 - 1 = 2, giving "2 attempts left."; the singular form is
        // used only at 1.
        const int left = MaxAttempts - FFailures;
        return "用户名或密码不正确 (User or password is wrong), " + std::to_string(left) +
               (left == 1 ? " attempt left." : " attempts left.");
    }
    case TResult::Disabled:
        return "该用户已停用 (This user is disabled); ask the administrator.";
    case TResult::UnknownCompany:
        return "公司不存在 (No such company).";
    case TResult::Locked:
        return "登录失败三次 (Three failed log-ins): the shell closes. Check the user and the "
               "password (docs/demo-data.md lists the demo users) and start again.";
    }
    return "";
}

// ---- programs

std::vector<TModule> InstalledPrograms(db::TADOConnection& conn,
                                       const std::vector<std::string>& packageDirs) {
    const Variant rows = conn.SelectRows(
        "SELECT MB001, MB002, MB003, MB004, MB007 FROM ADMMB ORDER BY MB003, MB001");
    // The map orders modules by key, and within each module programs keep the query's order.
    std::map<std::string, std::vector<TProgram>> byModule;
    for (int i = 0; i <= ole::VarArrayHighBound(rows, 1); ++i) {
        TProgram p{Text(rows[i][0]), Text(rows[i][1]), Text(rows[i][2]),
                   Text(rows[i][3]), Text(rows[i][4]), ""};
        // Rows without an id are skipped.
        if (p.ID.empty()) continue;
        // Without a library name the id plus "C" is used; for example, "ACR01" looks for
        // "ACR01C.so".
        if (p.Library.empty()) p.Library = p.ID + "C";
        // The first folder holding the file wins; a program whose library lies in no folder is
        // left out entirely.
        for (const std::string& dir : packageDirs) {
            const std::string file = dir + p.Library + ".so";
            if (win::FileExists(file)) {
                p.Path = file;
                break;
            }
        }
        if (!p.Path.empty()) byModule[p.Module].push_back(std::move(p));
    }
    std::vector<TModule> out;
    for (auto& [module, programs] : byModule)
        out.push_back({module, std::move(programs)});
    return out;
}

// Case-insensitive linear search. The pointer points into modules and stays valid only while that
// vector is unchanged.
const TProgram* FindProgram(const std::vector<TModule>& modules, const std::string& id) {
    for (const TModule& m : modules)
        for (const TProgram& p : m.Programs)
            if (rtl::SameText(p.ID, id)) return &p;
    return nullptr;
}

// ---- jobs

std::string ShowStamp(const std::string& s) {
    // Strings shorter than 14 characters, "" included, come back unchanged; longer ones use only
    // their first 14, for example "12345678901234" becomes "1234/56/78 90:12:34".
    if (s.size() < 14) return s;
    return s.substr(0, 4) + "/" + s.substr(4, 2) + "/" + s.substr(6, 2) + " " + s.substr(8, 2) +
           ":" + s.substr(10, 2) + ":" + s.substr(12, 2);
}

namespace {

bool QueueExists(db::TADOConnection& conn) {
    // SQLite is asked through sqlite_master by the exact name, other engines through
    // information_schema with the lower-case name.
    const std::string sql =
        conn.Dialect() == db::sql::TSqlEngine::SQLite
            ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'RCJOB'"
            : "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'rcjob'";
    const Variant rows = conn.SelectRows(sql);
    // An empty result counts as no table.
    return ole::VarArrayHighBound(rows, 1) >= 0 && rows[0][0].AsInteger() > 0;
}

std::string RunModeText(int mode, bool periodic) {
    // A periodic job shows as periodic whatever its mode. Unknown modes show as their number, and
    // a NULL mode arrives as -1, showing "-1".
    if (periodic) return "周期 periodic";
    switch (mode) {
    case 0:
        return "排队 work queue";
    case 1:
        return "实时 real time";
    case 2:
        return "定时 timed";
    }
    return std::to_string(mode);
}

} // namespace

std::vector<TJob> UserJobs(db::TADOConnection& conn, const std::string& user) {
    std::vector<TJob> out;
    // Opens the connection first if it is not connected.
    if (!conn.Connected()) conn.Open();
    // Before the queue table exists the answer is an empty list rather than a query error.
    if (!QueueExists(conn)) return out;
    const Variant rows = conn.SelectRows(
        "SELECT JOBNO, PROGRAM, SUBMITTED, RUNMODE, KIND, STATUS, STARTED, ENDED, MESSAGE "
        "FROM RCJOB WHERE USERID = :U ORDER BY JOBNO DESC",
        "", {{"U", user}});
    for (int i = 0; i <= ole::VarArrayHighBound(rows, 1); ++i) {
        const Variant& r = rows[i];
        TJob j;
        j.JobNo = Text(r[0]);
        j.Program = Text(r[1]);
        j.Submitted = Text(r[2]);
        const std::string kind = Text(r[4]);
        // A job is periodic only when KIND is exactly one lower-case letter.
        j.Periodic = kind.size() == 1 && kind[0] >= 'a' && kind[0] <= 'z';
        j.RunMode = RunModeText(r[3].IsNull() ? -1 : r[3].AsInteger(), j.Periodic);
        j.Status = Text(r[5]);
        j.Started = Text(r[6]);
        j.Ended = Text(r[7]);
        j.Message = Text(r[8]);
        out.push_back(std::move(j));
    }
    return out;
}

bool CancelJob(db::TADOConnection& conn, const std::string& user, const std::string& jobNo,
               std::string& why) {
    if (!conn.Connected()) conn.Open();
    // Without the table, the answer is phrased as the job not being one of the user's.
    if (!QueueExists(conn)) {
        why = "job " + jobNo + " is not one of " + user + "'s jobs (the queue is empty)";
        return false;
    }
    // Only a waiting job of this user: a run under way is the runner's to finish, and a
    // direct run belongs to the form that started it.
    const int64_t n =
        conn.Execute("UPDATE RCJOB SET STATUS = 'cancelled', ENDED = :ENDED "
                     "WHERE JOBNO = :J AND USERID = :U AND DIRECT = 0 AND STATUS = 'queued'",
                     {{"ENDED", reportcounter::Stamp(rtl::Now())}, {"J", jobNo}, {"U", user}});
    // n counts the rows updated, so any match means the job was cancelled.
    if (n > 0) return true;
    // Nothing was updated, so a second read explains why: the job is missing or belongs to another
    // user, or it is the user's but fails another condition and is reported by its status.
    const Variant rows =
        conn.SelectRows("SELECT STATUS, USERID FROM RCJOB WHERE JOBNO = :J", "", {{"J", jobNo}});
    if (ole::VarArrayHighBound(rows, 1) < 0 || Text(rows[0][1]) != user)
        why = "job " + jobNo + " is not one of " + user + "'s jobs";
    else
        why = "job " + jobNo + " is " + Text(rows[0][0]) +
              ", not waiting; only a waiting job "
              "can be cancelled";
    return false;
}

} // namespace shell
