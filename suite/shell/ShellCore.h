// What the shell knows without a window: where the installation keeps its system database and
// client packages, the log-in rules, the company's installed programs, and the user's jobs in
// the report counter's queue. The windows, the unattended runs and the scripts build on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace db {
class TADOConnection;
}

namespace shell {

// The installation as the profiles describe it.
struct TInstallation {
    std::string ConnectionString;         // the system database
    std::vector<std::string> PackageDirs; // client package folders, each ending in "/"
    std::string LogDir;                   // the client's Log folder ("" when unknown)
    std::string Problem;                  // what could not be read ("" when all was)
};
// Reads the registry ($ORVANE_REGISTRY) and the client and server profiles.
TInstallation ReadInstallation();

struct TCompany {
    std::string ID, Name, Database;
};

struct TSession {
    std::string UserID, UserName, Language;
    TCompany Company;
};

// The log-in: a user of the system database, the password checked against its stored hash, a
// company the database knows. The same answer for an unknown user and a wrong password, so the
// dialog does not tell which user ids exist. After MaxAttempts failures the log-in is locked.
class TLogin {
public:
    enum class TResult { Ok, Refused, Disabled, UnknownCompany, Locked };
    static constexpr int MaxAttempts = 3;

    explicit TLogin(db::TADOConnection& conn);
    std::vector<TCompany> Companies() const;
    // The company a user logs in to unless another is chosen ("" when the user has none).
    std::string DefaultCompany(const std::string& user) const;
    TResult Check(const std::string& user, const std::string& password, const std::string& company);
    int Failures() const { return FFailures; }
    bool IsLocked() const { return FFailures >= MaxAttempts; }
    const TSession& Session() const { return FSession; } // after Ok
    // The message a person reads for a result (with the attempts left after a failure).
    std::string Message(TResult r) const;

private:
    db::TADOConnection& FConn;
    int FFailures = 0;
    TSession FSession;
};

struct TProgram {
    std::string ID, Name, Module, Kind, Library;
    std::string Path; // the plug-in file found in a client package folder
};
struct TModule {
    std::string Module; // "ACR"
    std::vector<TProgram> Programs;
};
// The programs of the program table whose client library ("<MB007>.so", else
// "<program id>C.so") lies in one of the package folders, grouped by module, both in order.
std::vector<TModule> InstalledPrograms(db::TADOConnection& conn,
                                       const std::vector<std::string>& packageDirs);
const TProgram* FindProgram(const std::vector<TModule>& modules, const std::string& id);

// A job of the report counter's queue as the job monitor lists it.
struct TJob {
    std::string JobNo, Program, Submitted, RunMode, Status, Started, Ended, Message;
    bool Periodic = false;
    bool Failed() const { return Status == "failed"; }
    bool Cancellable() const { return Status == "queued"; }
};
// "YYYYMMDDHHNNSS" as "YYYY/MM/DD hh:nn:ss" ("" stays "").
std::string ShowStamp(const std::string& stamp);

// The user's jobs, newest first; none when the queue has never been used.
std::vector<TJob> UserJobs(db::TADOConnection& conn, const std::string& user);
// Cancels a job of the user that is still waiting; false (with why) otherwise.
bool CancelJob(db::TADOConnection& conn, const std::string& user, const std::string& jobNo,
               std::string& why);

// The day's runs of a workstation: lines "[hh:nn:ss] text" in <LogDir>/Shell_YYYYMMDD.log, so
// the shell shows the runs of the day also after a restart. Without a folder, memory only.
class TRunLog {
public:
    explicit TRunLog(std::string logDir);
    const std::vector<std::string>& Lines() const { return FLines; }
    const std::string& FileName() const { return FFile; }
    // Appends a line; answers it as stored. A file that cannot be written is left alone.
    std::string Add(const std::string& text);

private:
    std::string FFile;
    std::vector<std::string> FLines;
};

std::unique_ptr<db::TADOConnection> OpenSystemDatabase(const std::string& connectionString);

} // namespace shell
