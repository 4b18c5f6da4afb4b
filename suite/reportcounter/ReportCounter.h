// The report counter "ReportCounterS.dmReportCounter": condition schemes, user rights and the
// durable job queue in the system database, and the runner that executes queued jobs through
// the job's server library. docs/reportcounter.md describes the tables and the rules.
#pragma once

#include "platform/ole/ComObj.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace db {
class TADOConnection;
}

namespace reportcounter {

class TJobRunner;

inline constexpr const char* ProgID = "ReportCounterS.dmReportCounter";

// The time the counter goes by; tests replace it to run timed and periodic jobs at once.
using TClock = std::function<rtl::TDateTime()>;

struct TCounterConfig {
    std::string ConnectionString;         // the system database
    std::vector<std::string> PackageDirs; // server package folders, each ending in "/"
    std::string LogDir;                   // job and daemon logs ("" for none)
    // Names this runner's claims, so that a restart takes back its own interrupted runs; the
    // profile's default is host:port.
    std::string Instance = "local";
    bool InstanceGiven = false; // Instance came from the profile (not the host:port default)
    TClock Clock;               // null: rtl::Now
    int Workers = 2;            // jobs run at once by a runner
    int PollMs = 500;           // how often a runner looks for due jobs besides being woken
    // A running job's lease: its owner renews it every third of this; once it has expired any
    // runner takes the job back into the queue. Also how long a heartbeat row counts as alive.
    int LeaseSeconds = 30;
    // PostgreSQL: runners LISTEN and submissions NOTIFY, so another process's runner starts a
    // job at once ([ReportCounter] Notify=0 leaves only the poll, e.g. behind a pooler).
    bool Notify = true;
    // The in-process host: "auto" runs the queue while no daemon's heartbeat is fresh, "yes"
    // always, "no" never ([ReportCounter] LocalRunner).
    std::string LocalRunner = "auto";
    // The largest condition data a job may carry, in its stored encoding.
    size_t MaxDataBytes = 16u << 20;
    // SQLite: false lets a commit return before the disk has it ([ReportCounter]
    // SyncCommits=0): an ended or killed process loses nothing, a power failure may lose the
    // last commits. PostgreSQL follows its own synchronous_commit.
    bool SyncCommits = true;
    // reportcounterd: where it listens ([ReportCounter] Address, Port (default the server
    // profile's ServerPort), Secret).
    std::string Address = "127.0.0.1";
    int Port = 211;
    std::string Secret;
};

// Reads the installation: the system database from OrvaneS.ini ([DBE Setting]; a
// [ReportCounter] ConnectionString overrides it), the package and log folders, and
// [ReportCounter] Instance/Workers/PollMs/SyncCommits/Address/Port/Secret.
TCounterConfig ConfigFromInstallation();

// "YYYYMMDDHHNNSS" of a moment, as the queue stores times.
std::string Stamp(rtl::TDateTime t);
rtl::TDateTime FromStamp(const std::string& stamp); // EConvertError when malformed

// The condition data a job is stored with: the wire's MessagePack encoding of the variant
// (docs/wire.md, "Values"), as hexadecimal text.
std::string EncodeData(const ole::Variant& data);
ole::Variant DecodeData(const std::string& text);

// Checks condition data before anything is stored; false with the reason.
bool CheckConditionData(const ole::Variant& data, std::string& why);

struct TJobRow {
    std::string JobNo, Program, Kind, Status, NextRun, Started, Ended, Message, Computer, Owner;
    int RunMode = 0, RunCount = 0;
    bool Direct = false;
};

// The queue in the system database. One store per connection string and process: Request
// calls from every connection of the process commit together (group commit).
class TJobStore {
public:
    explicit TJobStore(TCounterConfig config);
    ~TJobStore();
    static std::shared_ptr<TJobStore> Shared(const TCounterConfig& config);

    const TCounterConfig& Config() const { return FConfig; }
    rtl::TDateTime Now() const;
    bool IsPostgres() const;

    // Stores a checked job and answers its number; raises on database failures.
    std::string Submit(const ole::Variant& data, bool direct, const std::string& computer);

    // A direct run's end (UpdateStatus1 / ExecSvrDLL).
    void FinishDirect(const std::string& jobNo, bool ok, const std::string& message,
                      rtl::TDateTime at);
    bool Cancel(const std::string& jobNo); // false when it is not queued
    std::vector<TJobRow> List(bool all);
    std::vector<std::pair<int, std::string>> RunsOf(const std::string& jobNo); // (run, status)

    // Runners announce themselves in RCNODE: kind "daemon" or "inprocess", renewed by their
    // heartbeat. A row counts as alive until its expiry.
    struct TNode {
        std::string Instance, Kind, Host, Beat, Expires;
        int Pid = 0;
        bool Alive = false;
    };
    std::vector<TNode> Nodes();
    bool DaemonAlive();

    // Runners of this process woken when a job is queued.
    void AddRunner(TJobRunner* runner);
    void RemoveRunner(TJobRunner* runner);

    // Runner side.
    struct TClaim {
        std::string JobNo;
        ole::Variant Data;   // the condition data as submitted
        ole::Variant Values; // option values of this run
        std::string Due;     // when this run was due
        int RunCount = 0;    // runs made before this one
    };
    // Takes the next due job for this instance; false when none is due.
    bool ClaimNext(db::TADOConnection& conn, TClaim& claim);
    void Requeue(const std::string& instance); // claims of an earlier life of the instance
    // The heartbeat: this instance's RCNODE row and the leases of the jobs it runs.
    void Heartbeat(db::TADOConnection& conn, const std::string& kind);
    void Leave(db::TADOConnection& conn); // removes this instance's RCNODE row
    // Puts back into the queue the running jobs whose lease has expired (their runner died);
    // answers their numbers. Each expired job is taken back by exactly one caller.
    std::vector<std::string> TakeOverExpired(db::TADOConnection& conn);
    // Records a run; reschedules a periodic job and leaves the notices, in one transaction.
    // False (nothing recorded) when the job is no longer this instance's: its lease expired
    // and another runner took it over.
    bool FinishRun(db::TADOConnection& conn, const TClaim& claim, bool ok,
                   const std::string& message, rtl::TDateTime started, rtl::TDateTime ended);

    // Opens a connection of this store (one per thread), with the schema in place.
    std::unique_ptr<db::TADOConnection> Connect();

private:
    struct TPending;
    void WriteBatch(std::vector<TPending*>& batch);
    std::string LeaseUntil() const; // now + the lease, on the wall clock
    void WriteNotices(db::TADOConnection& conn, const ole::Variant& env, const std::string& jobNo,
                      bool ok, const std::string& message);
    TCounterConfig FConfig;
    std::mutex FMutex;
    std::condition_variable FDone;
    std::vector<TPending*> FQueue;
    bool FWriting = false;
    std::unique_ptr<db::TADOConnection> FWriter;
    std::mutex FConnMutex;
    bool FSchemaReady = false;
    std::mutex FRunnersMutex;
    std::vector<TJobRunner*> FRunners;
};

// Runs a job's server library once: "<program>S.so" from the package folders, its export
// GetSvrController, Execute with the 7-element array. Raises with the reason on any failure;
// answers the run's message (ISvrController::RunMessage) when it succeeds.
std::string RunJobLibrary(const std::vector<std::string>& packageDirs, const std::string& program,
                          const ole::Variant& params);

class TPgListener;

// Executes due jobs of a store on worker threads until stopped. A heartbeat thread keeps the
// runner's RCNODE row and its jobs' leases fresh and takes over jobs whose lease expired; on
// PostgreSQL a listener thread wakes the workers when any process submits a job.
class TJobRunner {
public:
    // kind: "daemon" or "inprocess", as RCNODE shows it.
    explicit TJobRunner(std::shared_ptr<TJobStore> store, std::string kind = "daemon");
    ~TJobRunner(); // stops
    void Start();
    void Stop();
    void Wake();
    // Workers leave once they find nothing due while idleStop answers true; set before Start.
    void SetIdleStop(std::function<bool()> idleStop) { FIdleStop = std::move(idleStop); }
    bool Finished() const { return FActive.load() == 0; } // every worker has left
    // Runs every job due now, one after another, on the calling thread; answers how many ran.
    int RunDue();

private:
    void Work();
    void Beat();
    bool RunOne();
    std::shared_ptr<TJobStore> FStore;
    std::string FKind;
    std::function<bool()> FIdleStop;
    std::vector<std::thread> FThreads;
    std::thread FBeat;
    std::unique_ptr<TPgListener> FListener;
    std::map<std::thread::id, std::unique_ptr<db::TADOConnection>> FConns; // one per thread
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    unsigned FSignals = 0;
    std::atomic<int> FActive{0};
};

// Wakes a callback whenever a job is submitted to a PostgreSQL queue by any process
// (LISTEN/NOTIFY on its own connection). Reconnects after failures; the runners' poll covers
// the gap.
class TPgListener {
public:
    TPgListener(std::string connectionString, std::function<void()> onNotify,
                std::function<void(const std::string&)> onError);
    ~TPgListener(); // stops
    void Start();
    void Stop();
    static const char* Channel() { return "rcjob"; }

private:
    void Listen();
    std::string FConnectionString;
    std::function<void()> FOnNotify;
    std::function<void(const std::string&)> FOnError;
    std::thread FThread;
    int FPipe[2] = {-1, -1};
};

// The automation object. One per client connection; the store is shared.
ole::IDispatch* NewReportCounter(std::shared_ptr<TJobStore> store); // owned by the caller

// The in-process host's object (ReportCounterS.so): besides the store, the process's runner of
// the queue, started by a Request when LocalRunner allows it. The runner works while objects
// of the host exist and, after the last is freed, until nothing is due; process exit stops it.
ole::IDispatch* NewInProcessCounter(const TCounterConfig& config); // owned by the caller

// Appends a line "[YYYY/MM/DD hh:nn:ss] text" to <LogDir>/ReportCounter_<YYYYMMDD>.log.
void LogLine(const TCounterConfig& config, const std::string& text);

} // namespace reportcounter
