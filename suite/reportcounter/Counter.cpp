// The report counter's automation object and the runner of queued jobs.
#include "suite/reportcounter/ReportCounter.h"

#include "platform/db/ADODB.h"
#include "platform/win/DynLib.h"
#include "platform/win/Paths.h"
#include "suite/reportcounter/SvrController.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace reportcounter {

using ole::ArgValue;
using ole::SetOutArg;
using ole::Variant;

namespace {

// By-reference arguments are read through, and an empty or null value becomes an empty string
// rather than whatever VarToStr would make of it, so a missing field reads as "".
std::string Text(const Variant& v) {
    const Variant& d = v.IsByRef() ? v.Deref() : v;
    if (d.IsEmpty() || d.IsNull()) return {};
    return ole::VarToStr(d);
}

// Element i of a 0-based argument array; EOleError naming the member when it is missing.
const Variant& Elem(const Variant& arr, int i, const char* member) {
    // The bounds are taken from the array's first dimension, so a scalar, a by-reference array too
    // short for index i, or an index below its low bound raises instead of reading outside the
    // array.
    const Variant& a = arr.IsByRef() ? arr.Deref() : arr;
    if (!ole::VarIsArray(a) || ole::VarArrayLowBound(a, 1) > i || ole::VarArrayHighBound(a, 1) < i)
        throw rtl::EOleError(std::string(member) + ": argument array has no element " +
                             std::to_string(i));
    return a[i];
}

// Booleans count as they are and numbers when non-zero; text is trimmed and upper-cased first, so
// " yes " and "t" are true while "N", "2" or "" are false.
bool Truthy(const Variant& v) {
    if (v.IsEmpty() || v.IsNull()) return false;
    if (v.BaseType() == ole::varBoolean) return v.AsBoolean();
    if (v.IsNumeric()) return v.AsDouble() != 0;
    const std::string s = rtl::UpperCase(rtl::Trim(Text(v)));
    return s == "Y" || s == "1" || s == "TRUE" || s == "YES" || s == "T";
}

// The first 8 characters of the job number followed by the run count as four digits, wrapping at
// 10000: job "AB12345678" at run 3 gives "AB123456" + "0003" = "AB1234560003", and run 10001 gives
// the suffix "0001".
std::string SubJob(const std::string& jobNo, int run) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", run % 10000);
    return jobNo.substr(0, 8) + buf;
}

// The run parameters of the job library: 7 elements for batch jobs ("B"), 12 for the others.
Variant RunParams(const std::string& jobNo, const std::string& company, const std::string& user,
                  const Variant& values, const std::string& companyDb, const std::string& subJob,
                  int productId, const std::string& kind) {
    // The kind is compared without regard to case, so "b" also takes the 7-element layout; the
    // 12-element layout passes the kind upper-cased and fills its other slots with the fixed
    // values shown.
    if (rtl::SameText(kind, "B"))
        return ole::VarArrayOf({Variant(jobNo), Variant(company), Variant(user), values,
                                Variant(companyDb), Variant(subJob), Variant(productId)});
    return ole::VarArrayOf({Variant(jobNo), Variant(""), Variant(company), Variant(user),
                            Variant(companyDb), values, Variant(1), Variant(rtl::UpperCase(kind)),
                            Variant(subJob), Variant(productId), Variant(0), Variant("936")});
}

// Used both as the SELECT column list and as the field names SelectRows gives the rows, so its
// order must stay that of the field descriptors GetRecords returns.
const char* const SchemeFields = "NCONDITION,CREATOR,PROGRAMME,SCONDITION,VCONDITION,CREATE_DATE";

// The in-process host's runner of one system database, for the life of the process: started
// by a queued Request when LocalRunner allows it; its workers leave once no object of the host
// is left and nothing is due, so a form that submits and closes still has its job run.
class TLocalHost {
public:
    // One host per connection string for the whole process; later calls with the same string get
    // the same host and its runner.
    static std::shared_ptr<TLocalHost> For(const TCounterConfig& config);
    const std::shared_ptr<TJobStore>& Store() const { return FStore; }
    // Attach and Detach count the TReportCounter objects alive on this host; the runner's idle
    // test reads the count.
    void Attach() { ++FObjects; }
    void Detach() { --FObjects; }
    void Queued();
    void Stop();

private:
    explicit TLocalHost(std::shared_ptr<TJobStore> store) : FStore(std::move(store)) {}
    bool DaemonAlive();
    std::shared_ptr<TJobStore> FStore;
    // Atomic because the runner's worker threads read it through the idle test while objects are
    // made and destroyed on other threads.
    std::atomic<int> FObjects{0};
    // Held by Queued and Stop around FRunner, and by Queued while DaemonAlive updates FCheckedAt
    // and FDaemonSeen.
    std::mutex FMutex;
    std::unique_ptr<TJobRunner> FRunner;
    std::chrono::steady_clock::time_point FCheckedAt;
    bool FDaemonSeen = false;
};

// Each member is registered by name with its argument count; scheme members report failure as
// text, Request answers "ERROR", and the text of the last failure is kept for ErrorDescript.
class TReportCounter : public ole::TAutoObject {
public:
    TReportCounter(std::shared_ptr<TJobStore> store, std::shared_ptr<TLocalHost> host = {})
        : FStore(std::move(store)), FHost(std::move(host)) {
        // Attached for the object's whole life, so the host's workers do not stop for idleness
        // while any counter object still exists.
        if (FHost) FHost->Attach();
        // Element 0 is the user and element 1 the program that later AS_GetRecords calls list
        // schemes for; the cached rows are dropped so the next call queries again.
        Method("LoadTable", 1, [this](Args& a) {
            FUser = Text(Elem(ArgValue(a, 0), 0, "LoadTable"));
            FProgram = Text(Elem(ArgValue(a, 0), 1, "LoadTable"));
            FSchemes = Variant();
            return Variant();
        });
        // These members answer "" on success and the failure text otherwise, never raising to the
        // caller.
        Method("InsertConTable", 1,
               [this](Args& a) { return Guard([&] { return Insert(ArgValue(a, 0)); }); });
        Method("DeleteConTable", 1,
               [this](Args& a) { return Guard([&] { return Delete(ArgValue(a, 0)); }); });
        Method("ChangeConName", 2, [this](Args& a) {
            return Guard([&] { return Rename(ArgValue(a, 0), ArgValue(a, 1)); });
        });
        Method("AS_GetRecords", 4, [this](Args& a) { return GetRecords(a); });
        Method("GetPower", 1, [this](Args& a) { return GetPower(ArgValue(a, 0)); });
        // Request queues the job; Request1 passes direct = true and a computer name, and a direct
        // submission never starts the in-process runner.
        Method("Request", 1, [this](Args& a) { return Request(ArgValue(a, 0), false, ""); });
        Method("Request1", 2,
               [this](Args& a) { return Request(ArgValue(a, 0), true, Text(ArgValue(a, 1))); });
        Method("ExecSvrDLL", 12, [this](Args& a) { return Variant(ExecSvrDLL(a)); });
        // Marks a job finished with success; argument 2 is used as the time when it is numeric or
        // a date, otherwise the store's Now. A failure is only kept for ErrorDescript and the
        // member still answers empty.
        Method("UpdateStatus1", 3, [this](Args& a) {
            try {
                const Variant& at = ArgValue(a, 2);
                FStore->FinishDirect(Text(ArgValue(a, 0)), true, Text(ArgValue(a, 1)),
                                     at.IsNumeric() || at.BaseType() == ole::varDate
                                         ? at.AsDouble()
                                         : FStore->Now());
            } catch (const std::exception& e) {
                FLastError = e.what();
            }
            return Variant();
        });
        Method("ErrorDescript", 0, [this](Args&) { return Variant(FLastError); });
        // 2 when the store is on PostgreSQL, 1 for any other database.
        Method("SQLType", 0, [this](Args&) { return Variant(FStore->IsPostgres() ? 2 : 1); });
    }

    ~TReportCounter() override {
        if (FHost) FHost->Detach();
    }

private:
    // Opened on first use and kept for later calls; Guard drops it after a failure so the next
    // member reconnects.
    db::TADOConnection& Conn() {
        if (!FConn) FConn = FStore->Connect();
        return *FConn;
    }

    // Scheme members answer their failure as text; the connection is opened afresh next time.
    template <class F> Variant Guard(F f) {
        try {
            return Variant(f());
        } catch (const std::exception& e) {
            // Dropping the connection keeps a possibly broken one from failing every later call.
            FConn.reset();
            FLastError = e.what();
            return Variant(FLastError);
        }
    }

    // A scheme is identified by its name, creator and program together; the same name under
    // another user or program is a different scheme.
    bool SchemeExists(const std::string& name, const std::string& user, const std::string& prog) {
        const Variant r = Conn().SelectRows(
            "SELECT COUNT(*) FROM GENES WHERE NCONDITION = :N AND CREATOR = :U AND PROGRAMME = :P",
            "", {{"N", name}, {"U", user}, {"P", prog}});
        return r[0][0].AsInteger() > 0;
    }

    // Elements 0 to 6 are name, user, date, program, control list, values and the overwrite flag;
    // only the name is trimmed.
    std::string Insert(const Variant& a) {
        const char* m = "InsertConTable";
        const std::string name = rtl::Trim(Text(Elem(a, 0, m))), user = Text(Elem(a, 1, m)),
                          date = Text(Elem(a, 2, m)), prog = Text(Elem(a, 3, m)),
                          controls = Text(Elem(a, 4, m)), values = Text(Elem(a, 5, m));
        const bool overwrite = Truthy(Elem(a, 6, m));
        if (name.empty()) return "scheme name is empty";
        const db::TSqlParams p = {{"N", name},     {"U", user},   {"P", prog},
                                  {"S", controls}, {"V", values}, {"D", date}};
        // An existing scheme is replaced only when overwrite is truthy; its name, creator and
        // program stay, while controls, values and date are rewritten.
        if (SchemeExists(name, user, prog)) {
            if (!overwrite) return "scheme '" + name + "' already exists";
            Conn().Execute("UPDATE GENES SET SCONDITION = :S, VCONDITION = :V, CREATE_DATE = :D "
                           "WHERE NCONDITION = :N AND CREATOR = :U AND PROGRAMME = :P",
                           p);
            return "";
        }
        Conn().Execute("INSERT INTO GENES (NCONDITION, CREATOR, PROGRAMME, SCONDITION, VCONDITION, "
                       "CREATE_DATE) VALUES (:N, :U, :P, :S, :V, :D)",
                       p);
        return "";
    }

    std::string Delete(const Variant& a) {
        const char* m = "DeleteConTable";
        const std::string name = Text(Elem(a, 0, m));
        // Execute answers the number of rows affected, so zero means no scheme matched the name,
        // user and program.
        if (Conn().Execute(
                "DELETE FROM GENES WHERE NCONDITION = :N AND CREATOR = :U AND PROGRAMME = :P",
                {{"N", name}, {"U", Text(Elem(a, 1, m))}, {"P", Text(Elem(a, 2, m))}}) == 0)
            return "scheme '" + name + "' not found";
        return "";
    }

    // from holds the old name, user and program, to holds the new name, which is trimmed and must
    // not be empty.
    std::string Rename(const Variant& from, const Variant& to) {
        const char* m = "ChangeConName";
        const std::string oldName = Text(Elem(from, 0, m)), user = Text(Elem(from, 1, m)),
                          prog = Text(Elem(from, 2, m)), newName = rtl::Trim(Text(Elem(to, 0, m)));
        if (newName.empty()) return "scheme name is empty";
        // Renaming to the same name does nothing and succeeds without touching the database.
        if (newName == oldName) return "";
        // Checked first so a rename cannot produce two schemes with the same key.
        if (SchemeExists(newName, user, prog)) return "scheme '" + newName + "' already exists";
        if (Conn().Execute("UPDATE GENES SET NCONDITION = :NEW WHERE NCONDITION = :OLD AND "
                           "CREATOR = :U AND PROGRAMME = :P",
                           {{"NEW", newName}, {"OLD", oldName}, {"U", user}, {"P", prog}}) == 0)
            return "scheme '" + oldName + "' not found";
        return "";
    }

    // The provider "pvdConSave": the schemes of the user and program LoadTable named.
    Variant GetRecords(Args& a) {
        const std::string provider = Text(ArgValue(a, 0));
        if (!rtl::SameText(provider, "pvdConSave"))
            throw rtl::EOleError("Provider '" + provider + "' not found");
        // A negative count hands out all remaining rows and zero hands out none.
        const int count = ArgValue(a, 1).AsInteger();
        // Argument 3 forces a fresh query; otherwise rows come from the cache LoadTable cleared.
        // FNext pages through it: with 25 schemes and count 10, successive calls return 10, 10, 5
        // and then 0 rows.
        if (ArgValue(a, 3).AsBoolean() || !ole::VarIsArray(FSchemes)) {
            FSchemes = Conn().SelectRows(std::string("SELECT ") + SchemeFields +
                                             " FROM GENES WHERE CREATOR = :U AND PROGRAMME = :P "
                                             "ORDER BY NCONDITION",
                                         SchemeFields, {{"U", FUser}, {"P", FProgram}});
            FNext = 0;
        }
        std::vector<Variant> rows;
        const int high = ole::VarArrayHighBound(FSchemes, 1);
        while (count != 0 && FNext <= high && (count < 0 || int(rows.size()) < count))
            rows.push_back(FSchemes[FNext++]);
        // Argument 2 receives the number of rows in this answer.
        SetOutArg(a, 2, Variant(int(rows.size())));
        auto field = [](const char* name, const char* type, int size) {
            return ole::VarArrayOf({Variant(name), Variant(type), Variant(size)});
        };
        // Each descriptor is name, type and size, in the order of SchemeFields.
        const Variant fields =
            ole::VarArrayOf({field("NCONDITION", "String", 60), field("CREATOR", "String", 20),
                             field("PROGRAMME", "String", 20), field("SCONDITION", "Memo", 0),
                             field("VCONDITION", "Memo", 0), field("CREATE_DATE", "String", 8)});
        // The answer is a pair: the field descriptors, then the rows.
        return ole::VarArrayOf({fields, ole::VarArrayOf(rows)});
    }

    // [0] user id, [1] "text,flag1,flag2,part4,part5,part6", [2], [3] texts, [4] the base limit
    // text, [5] [n, base 1, ..., base n], from the user's row in KTRMD for the program and the
    // company whose database is a[0] (KTRMB), or a row for every company (empty MD003). A user
    // without a row has every right.
    Variant GetPower(const Variant& a) {
        const char* m = "GetPower";
        const std::string companyDB = Text(Elem(a, 0, m));
        const std::string user = Text(Elem(a, 1, m)), prog = Text(Elem(a, 2, m));
        // The program is matched upper-cased. Descending order on MD003 puts a company's own row
        // before the blank all-companies row, since '' sorts lowest, so rows[0] is the most
        // specific one.
        const Variant rows = Conn().SelectRows(
            "SELECT MD004, MD005, MD006, MD007, MD008 FROM KTRMD WHERE MD001 = :U AND MD002 = :P "
            "AND (MD003 = '' OR MD003 IN (SELECT MB001 FROM KTRMB WHERE MB003 = :D)) "
            "ORDER BY MD003 DESC",
            "", {{"U", user}, {"P", rtl::UpperCase(prog)}, {"D", companyDB}});
        Variant r = ole::VarArrayCreate({0, 5});
        r[0] = user;
        // A high bound below zero means no row matched, so the user gets every right and no bases.
        if (ole::VarArrayHighBound(rows, 1) < 0) {
            r[1] = "Y,Y,Y,YYYYYYYYYY,,";
            r[2] = "";
            r[3] = "";
            r[4] = "";
            r[5] = ole::VarArrayOf({Variant(0)});
            return r;
        }
        const Variant& row = rows[0];
        // Result elements 1 to 4 are MD004 to MD007 as text.
        for (int i = 0; i < 4; ++i)
            r[i + 1] = Text(row[i]);
        std::vector<Variant> bases{Variant(0)};
        // Bases are kept separated by ";" (a "," is read as well).
        std::string list = Text(row[4]);
        // For example "A01, B02;;" becomes "A01; B02;;", splits into "A01", " B02", "" and "", and
        // gives [2, "A01", "B02"]: empty pieces are skipped and bases[0] is set to the count.
        std::replace(list.begin(), list.end(), ',', ';');
        for (const std::string& b : rtl::SplitString(list, ";"))
            if (!rtl::Trim(b).empty()) bases.push_back(Variant(rtl::Trim(b)));
        bases[0] = int(bases.size()) - 1;
        r[5] = ole::VarArrayOf(bases);
        return r;
    }

    // The data is checked before submission; a failed check or any exception answers "ERROR" with
    // the reason in FLastError, and success answers what Submit returned.
    Variant Request(const Variant& data, bool direct, const std::string& computer) {
        try {
            std::string why;
            if (!CheckConditionData(data, why)) {
                FLastError = why;
                return Variant("ERROR");
            }
            Variant no(FStore->Submit(data, direct, computer));
            // Only a queued submission wakes or starts the in-process runner; a direct one is left
            // to the caller to run, as through ExecSvrDLL.
            if (FHost && !direct) FHost->Queued();
            return no;
        } catch (const std::exception& e) {
            FLastError = e.what();
            return Variant("ERROR");
        }
    }

    // ExecSvrDLL(job number, program id, "", company id, user id, server class, program kind,
    // company database, option values, 1, sub-job number, product id): runs the job library
    // now and raises when the run fails.
    std::string ExecSvrDLL(Args& a) {
        const std::string jobNo = Text(ArgValue(a, 0)), prog = rtl::Trim(Text(ArgValue(a, 1)));
        std::string message;
        try {
            message = RunJobLibrary(
                FStore->Config().PackageDirs, prog,
                RunParams(jobNo, Text(ArgValue(a, 3)), Text(ArgValue(a, 4)), ArgValue(a, 8),
                          Text(ArgValue(a, 7)), Text(ArgValue(a, 10)),
                          ArgValue(a, 11).IsNumeric() ? ArgValue(a, 11).AsInteger() : 3,
                          Text(ArgValue(a, 6))));
        } catch (const std::exception& e) {
            // On failure the job is marked finished without success, a failure in doing so is
            // ignored so the first error is kept, and the error is raised to the caller. On
            // success nothing is recorded here.
            FLastError = e.what();
            try {
                FStore->FinishDirect(jobNo, false, FLastError, FStore->Now());
            } catch (...) {
            }
            LogLine(FStore->Config(), "job " + jobNo + " failed: " + FLastError);
            throw rtl::EOleError(FLastError);
        }
        LogLine(FStore->Config(), "job " + jobNo + " (" + prog + ") ran directly" +
                                      (message.empty() ? "" : ": " + message));
        return message;
    }

    std::shared_ptr<TJobStore> FStore;
    std::shared_ptr<TLocalHost> FHost;
    std::unique_ptr<db::TADOConnection> FConn;
    std::string FLastError, FUser, FProgram;
    // The rows of the last scheme query, with FNext the index of the next row GetRecords hands
    // out.
    Variant FSchemes;
    int FNext = 0;
};

} // namespace

// The map is guarded by the static mutex. operator[] inserts an empty entry first, so a size of 1
// marks the first host created, and the exit handler is registered just once.
std::shared_ptr<TLocalHost> TLocalHost::For(const TCounterConfig& config) {
    static std::mutex m;
    // Never freed: the runners are stopped at exit, before the statics they use are gone.
    static auto* hosts = new std::map<std::string, std::shared_ptr<TLocalHost>>;
    std::lock_guard lock(m);
    std::shared_ptr<TLocalHost>& h = (*hosts)[config.ConnectionString];
    if (!h) {
        if (hosts->size() == 1)
            std::atexit([] {
                std::lock_guard l(m);
                for (auto& [conn, host] : *hosts)
                    host->Stop();
            });
        TCounterConfig c = config;
        // A name of this process alone: it never shares claims with a daemon's.
        c.Instance = config.Instance + "#" + std::to_string(::getpid());
        h.reset(new TLocalHost(TJobStore::Shared(c)));
    }
    return h;
}

// A daemon seen alive is believed for a third of a lease, sparing a query per Request; without
// one the runner starts, and the rows are read again only once it has left.
bool TLocalHost::DaemonAlive() {
    const auto now = std::chrono::steady_clock::now();
    // For example, LeaseSeconds 30 keeps a positive answer for 10000 ms. A negative answer is not
    // cached: the rows are read again on the next call.
    const auto keep = std::chrono::milliseconds(FStore->Config().LeaseSeconds * 1000 / 3);
    if (FDaemonSeen && now - FCheckedAt < keep) return true;
    try {
        FDaemonSeen = FStore->DaemonAlive();
    } catch (const std::exception& e) {
        LogLine(FStore->Config(), std::string("heartbeat rows unreadable: ") + e.what());
        FDaemonSeen = false;
    }
    FCheckedAt = now;
    return FDaemonSeen;
}

// LocalRunner "no", "0" or "n" never starts a runner, and "yes", "1" or "y" starts one without
// checking for a daemon; any other value starts one only when no daemon is alive. The comparisons
// are case-sensitive.
void TLocalHost::Queued() {
    const std::string& policy = FStore->Config().LocalRunner;
    if (policy == "no" || policy == "0" || policy == "n") return;
    std::lock_guard lock(FMutex);
    if (FRunner && !FRunner->Finished()) return; // the submission has woken it
    if (policy != "yes" && policy != "1" && policy != "y" && DaemonAlive()) return;
    // A finished runner's workers have left on their own; Stop joins its threads before the
    // replacement starts.
    if (FRunner) FRunner->Stop(); // its workers have left; this joins them
    FRunner = std::make_unique<TJobRunner>(FStore, "inprocess");
    // Workers stop once no counter object is attached and nothing was due, so the runner outlives
    // the form only as long as jobs remain.
    FRunner->SetIdleStop([this] { return FObjects.load() == 0; });
    FRunner->Start();
    LogLine(FStore->Config(), "in-process runner " + FStore->Config().Instance + " started");
}

void TLocalHost::Stop() {
    std::lock_guard lock(FMutex);
    if (FRunner) FRunner->Stop();
    FRunner.reset();
}

// Without a host, Request never starts a runner in this process; queued jobs wait for another
// runner.
ole::IDispatch* NewReportCounter(std::shared_ptr<TJobStore> store) {
    return new TReportCounter(std::move(store));
}

ole::IDispatch* NewInProcessCounter(const TCounterConfig& config) {
    std::shared_ptr<TLocalHost> host = TLocalHost::For(config);
    return new TReportCounter(host->Store(), host);
}

// Package folders are searched in order for program + "S.so" (program "RPT01" gives "RPT01S.so"),
// and the first match is loaded, run and unloaded; any failure is raised as EOleError after the
// library is freed.
std::string RunJobLibrary(const std::vector<std::string>& packageDirs, const std::string& program,
                          const Variant& params) {
    const std::string file = program + "S.so";
    std::string path, searched;
    for (const std::string& dir : packageDirs) {
        const std::string candidate = win::IncludeTrailingPathDelimiter(dir) + file;
        searched += (searched.empty() ? "" : ", ") + dir;
        if (win::FileExists(candidate)) {
            path = candidate;
            break;
        }
    }
    // The error lists every folder searched, joined with ", ".
    if (path.empty())
        throw rtl::EOleError("job library " + file + " not found in the server package folders (" +
                             searched + ")");
    win::HMODULE lib = win::LoadLibrary(path);
    if (!lib)
        throw rtl::EOleError("job library " + path + " does not load: " + win::LastLibraryError());
    std::string error, message;
    auto get = reinterpret_cast<GetSvrControllerFn>(win::GetProcAddress(lib, "GetSvrController"));
    if (!get) {
        error = "job library " + path + " has no export GetSvrController";
    } else if (ISvrController* ctrl = get(); !ctrl) {
        error = "GetSvrController of " + path + " answered no object";
    } else {
        // The message is copied out before the library that threw may be unloaded.
        try {
            ctrl->Execute(params);
            message = ctrl->RunMessage();
        } catch (const std::exception& e) {
            error = e.what();
            if (error.empty()) error = "the job failed without a message";
        } catch (...) {
            error = "the job raised an unknown exception";
        }
        // The object is released before FreeLibrary, since its code lives in the library.
        ctrl->Release();
    }
    win::FreeLibrary(lib);
    if (!error.empty()) throw rtl::EOleError(error);
    return message;
}

// --- the runner -----------------------------------------------------------------------------

TJobRunner::TJobRunner(std::shared_ptr<TJobStore> store, std::string kind)
    : FStore(std::move(store)), FKind(std::move(kind)) {}

TJobRunner::~TJobRunner() {
    Stop();
}

// Requeue is called with this instance's name before any worker exists to claim jobs.
void TJobRunner::Start() {
    FStore->Requeue(FStore->Config().Instance);
    FStore->AddRunner(this);
    FStop = false;
    // At least one worker, even when Workers is 0 or negative.
    const int workers = std::max(1, FStore->Config().Workers);
    // FActive counts workers still inside Work; Beat keeps running while it is above zero.
    FActive = workers;
    for (int i = 0; i < workers; ++i)
        FThreads.emplace_back([this] { Work(); });
    FBeat = std::thread([this] { Beat(); });
    // Only on PostgreSQL with Notify set does a listener call Wake on notifications; otherwise
    // workers find jobs by polling every PollMs.
    if (FStore->IsPostgres() && FStore->Config().Notify) {
        const TCounterConfig& c = FStore->Config();
        FListener = std::make_unique<TPgListener>(
            c.ConnectionString, [this] { Wake(); },
            [c](const std::string& why) { LogLine(c, "runner: listening for jobs: " + why); });
        FListener->Start();
    }
}

// FStop is set under the mutex so no worker misses it between checking and waiting. Workers and
// the heartbeat thread are joined before the connections they use are cleared.
void TJobRunner::Stop() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    if (FListener) FListener->Stop();
    FListener.reset();
    for (std::thread& t : FThreads)
        t.join();
    FThreads.clear();
    if (FBeat.joinable()) FBeat.join();
    FConns.clear();
    FStore->RemoveRunner(this);
}

// A counter rather than a flag: a worker compares it with the value it saw before looking, so a
// wake-up arriving while it runs a job is not lost.
void TJobRunner::Wake() {
    {
        std::lock_guard lock(FMutex);
        ++FSignals;
    }
    FWake.notify_all();
}

// Runs due jobs on the calling thread until none is left to claim, and answers how many ran.
int TJobRunner::RunDue() {
    int n = 0;
    while (RunOne())
        ++n;
    return n;
}

bool TJobRunner::RunOne() {
    // Each thread keeps its own connection in FConns; only the lookup needs the mutex.
    std::unique_ptr<db::TADOConnection>* slot;
    {
        std::lock_guard lock(FMutex);
        slot = &FConns[std::this_thread::get_id()];
    }
    std::unique_ptr<db::TADOConnection>& conn = *slot;
    if (!conn) conn = FStore->Connect();
    TJobStore::TClaim claim;
    try {
        // A failed claim drops this thread's connection so the next call reconnects, and the error
        // goes to the caller.
        if (!FStore->ClaimNext(*conn, claim)) return false;
    } catch (...) {
        conn.reset();
        throw;
    }
    // The job's fields come from element 0 of its data: 1 the program, 4 the company, 5 the user,
    // 6 the company database and 9 the kind.
    const Variant& env = claim.Data[0];
    const std::string program = rtl::UpperCase(rtl::Trim(Text(env[1])));
    const rtl::TDateTime started = FStore->Now();
    std::string message;
    bool ok = true;
    try {
        message = RunJobLibrary(FStore->Config().PackageDirs, program,
                                RunParams(claim.JobNo, Text(env[4]), Text(env[5]), claim.Values,
                                          Text(env[6]), SubJob(claim.JobNo, claim.RunCount + 1), 3,
                                          Text(env[9])));
    } catch (const std::exception& e) {
        ok = false;
        message = e.what();
    }
    // A job's failure only sets ok and message; it is still recorded through FinishRun.
    const rtl::TDateTime ended = FStore->Now();
    LogLine(FStore->Config(), "job " + claim.JobNo + " (" + program + ") run " +
                                  std::to_string(claim.RunCount + 1) +
                                  (ok ? " done" : " failed: " + message));
    try {
        // false means the lease expired while the job ran and another runner took it over.
        if (!FStore->FinishRun(*conn, claim, ok, message, started, ended))
            LogLine(FStore->Config(), "job " + claim.JobNo +
                                          ": its lease expired while it ran and another runner "
                                          "took it over; this run is not recorded");
    } catch (...) {
        conn.reset();
        throw;
    }
    // True even for a failed job, since a claim was made and more may be due.
    return true;
}

// The signal count is read under the lock before looking for a job. When a job ran or a wake-up
// came, the worker looks again at once; otherwise it may stop for idleness, or it waits PollMs or
// until a wake-up or stop.
void TJobRunner::Work() {
    std::unique_lock lock(FMutex);
    while (!FStop) {
        const unsigned seen = FSignals;
        lock.unlock();
        bool ran = false;
        try {
            ran = RunOne();
        } catch (const std::exception& e) {
            // The error is logged and the worker goes on after its usual wait.
            LogLine(FStore->Config(), std::string("runner: ") + e.what());
        }
        lock.lock();
        // A wake-up that came while this worker looked may be a job it did not see yet.
        if (ran || FSignals != seen) continue;
        if (FIdleStop && FIdleStop()) break;
        FWake.wait_for(lock, std::chrono::milliseconds(FStore->Config().PollMs),
                       [&] { return FStop || FSignals != seen; });
    }
    // Leaving lowers FActive and notifies, so Beat sees zero and stops once every worker has left.
    --FActive;
    lock.unlock();
    FWake.notify_all();
}

void TJobRunner::Beat() {
    const TCounterConfig& c = FStore->Config();
    // A third of the lease, at least 100 ms: LeaseSeconds 30 beats every 10 s, and LeaseSeconds 0
    // every 100 ms.
    const auto every = std::chrono::milliseconds(std::max(100, c.LeaseSeconds * 1000 / 3));
    std::unique_ptr<db::TADOConnection> conn;
    std::unique_lock lock(FMutex);
    while (!FStop && FActive > 0) {
        lock.unlock();
        try {
            if (!conn) conn = FStore->Connect();
            FStore->Heartbeat(*conn, FKind);
            const std::vector<std::string> taken = FStore->TakeOverExpired(*conn);
            for (const std::string& job : taken)
                LogLine(c, "job " + job + ": its runner's lease expired; back in the queue");
            // Workers are woken at once when expired jobs were taken back, rather than at their
            // next poll.
            if (!taken.empty()) Wake();
        } catch (const std::exception& e) {
            LogLine(c, std::string("runner heartbeat: ") + e.what());
            // Dropped on error so the next beat reconnects.
            conn.reset();
        }
        lock.lock();
        FWake.wait_for(lock, every, [&] { return FStop || FActive == 0; });
    }
    lock.unlock();
    try {
        // Leave runs only after the loop ends, on stop or once every worker has left, and only if
        // a connection is open.
        if (conn) FStore->Leave(*conn);
    } catch (const std::exception& e) {
        LogLine(c, std::string("runner heartbeat: ") + e.what());
    }
}

} // namespace reportcounter
