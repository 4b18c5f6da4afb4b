// The durable job queue: tables, job numbers, claims of due jobs, run records and notices.
#include "suite/reportcounter/ReportCounter.h"

#include "platform/db/ADODB.h"
#include "platform/midas/Wire.h"
#include "platform/win/IniFiles.h"
#include "platform/win/Paths.h"
#include "services/LibStrs.h"
#include "services/OrvaneINI.h"
#include "services/Schedule.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace reportcounter {

using ole::Variant;

namespace {

// Statements run in order inside Connect's first write transaction, and IF NOT EXISTS lets every
// start run them again harmlessly. Every time column holds a 14-character stamp YYYYMMDDHHNNSS, so
// comparing the texts orders them in time, which the claim and lease queries rely on.
const char* const Schema[] = {
    "CREATE TABLE IF NOT EXISTS RCJOB (JOBNO VARCHAR(14) NOT NULL PRIMARY KEY, "
    "PROGRAM VARCHAR(20) NOT NULL, KIND VARCHAR(1) NOT NULL, COMPANY VARCHAR(20), "
    "USERID VARCHAR(20), COMPANYDB VARCHAR(40), RUNMODE INTEGER NOT NULL, PRIO INTEGER NOT NULL, "
    "DIRECT INTEGER NOT NULL, COMPUTER VARCHAR(60), SUBMITTED VARCHAR(14) NOT NULL, "
    "NEXTRUN VARCHAR(14), RUNCOUNT INTEGER NOT NULL, STATUS VARCHAR(10) NOT NULL, "
    "OWNER VARCHAR(60), STARTED VARCHAR(14), ENDED VARCHAR(14), MESSAGE TEXT, "
    "DATA TEXT NOT NULL, VALS TEXT, LEASE VARCHAR(14))",
    "CREATE INDEX IF NOT EXISTS RCJOB_DUE ON RCJOB (STATUS, PRIO, NEXTRUN, JOBNO)",
    // What a claim reads: only the waiting jobs, so a long day's done ones cost it nothing.
    "CREATE INDEX IF NOT EXISTS RCJOB_WAITING ON RCJOB (PRIO, NEXTRUN, JOBNO) "
    "WHERE STATUS = 'queued' AND DIRECT = 0",
    "CREATE TABLE IF NOT EXISTS RCRUN (JOBNO VARCHAR(14) NOT NULL, RUNNO INTEGER NOT NULL, "
    "STATUS VARCHAR(10) NOT NULL, STARTED VARCHAR(14), ENDED VARCHAR(14), MESSAGE TEXT, "
    "PRIMARY KEY (JOBNO, RUNNO))",
    "CREATE TABLE IF NOT EXISTS RCNODE (INSTANCE VARCHAR(60) NOT NULL PRIMARY KEY, "
    "KIND VARCHAR(10) NOT NULL, HOST VARCHAR(60), PID INTEGER, STARTED VARCHAR(14), "
    "BEAT VARCHAR(14), EXPIRES VARCHAR(14))",
    "CREATE TABLE IF NOT EXISTS RCSEQ (DAY VARCHAR(8) NOT NULL PRIMARY KEY, LASTNO INTEGER NOT "
    "NULL)",
    "CREATE TABLE IF NOT EXISTS GENES (NCONDITION VARCHAR(60) NOT NULL, CREATOR VARCHAR(20) NOT "
    "NULL, "
    "PROGRAMME VARCHAR(20) NOT NULL, SCONDITION TEXT, VCONDITION TEXT, CREATE_DATE VARCHAR(8), "
    "PRIMARY KEY (NCONDITION, CREATOR, PROGRAMME))",
    // Companies and user rights, as the demo installation lays them out (docs/demo-data.md).
    "CREATE TABLE IF NOT EXISTS KTRMB (MB001 VARCHAR(10) NOT NULL, MB002 VARCHAR(60), "
    "MB003 VARCHAR(20), PRIMARY KEY (MB001))",
    "CREATE TABLE IF NOT EXISTS KTRMD (MD001 VARCHAR(20) NOT NULL, MD002 VARCHAR(10) NOT NULL, "
    "MD003 VARCHAR(10) NOT NULL, MD004 VARCHAR(60), MD005 VARCHAR(60), MD006 VARCHAR(60), "
    "MD007 VARCHAR(10), MD008 VARCHAR(255), PRIMARY KEY (MD001, MD002, MD003))",
    "CREATE TABLE IF NOT EXISTS ADMTC (TC001 VARCHAR(14) NOT NULL, TC002 VARCHAR(20), TC003 TEXT, "
    "TC004 VARCHAR(17), TC005 VARCHAR(1), TC006 VARCHAR(255), TC007 TEXT, TC008 TEXT, "
    "TC009 VARCHAR(1), COMPANY VARCHAR(20), CREATOR VARCHAR(20), CREATE_DATE VARCHAR(17), FLAG "
    "INTEGER)",
    "CREATE TABLE IF NOT EXISTS ADMTD (TD001 VARCHAR(14) NOT NULL, TD002 VARCHAR(20), TD003 TEXT, "
    "TD004 VARCHAR(17), TD005 VARCHAR(1), TD006 VARCHAR(255), TD007 TEXT, TD008 TEXT, "
    "TD009 VARCHAR(1), COMPANY VARCHAR(20), CREATOR VARCHAR(20), CREATE_DATE VARCHAR(17), FLAG "
    "INTEGER)",
};

// Advisory-lock keys on PostgreSQL: the schema, the notice numbering.
constexpr int SchemaLock = 730101, NoticeLock = 730102;

// Zero-pads v to the given width. For example, Pad(7, 6) gives "000007", and Pad(12, 2) gives
// "12".
std::string Pad(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// The moment with milliseconds: "YYYYMMDDHHNNSSZZZ".
std::string Stamp17(rtl::TDateTime t) {
    // The fraction of the day becomes whole milliseconds, and fmod keeps the part below one
    // second. For example, a fraction of 0.5 gives 43,200,000 ms, and appends "000".
    const double ms = std::round((t - std::floor(t)) * 86400000.0);
    return Stamp(t) + Pad(int(std::fmod(ms, 1000.0)), 3);
}

// By-reference variants are read through, and empty and null both become "". Callers can therefore
// compare or measure any column or item without checking its type first.
std::string Text(const Variant& v) {
    const Variant& d = v.IsByRef() ? v.Deref() : v;
    if (d.IsEmpty() || d.IsNull()) return {};
    return ole::VarToStr(d);
}

// True only for a one-dimensional array whose bounds include i. Checking both ends of a range this
// way covers every index between them.
bool InBounds(const Variant& arr, int i) {
    return ole::VarIsArray(arr) && ole::VarArrayDimCount(arr) == 1 &&
           ole::VarArrayLowBound(arr, 1) <= i && i <= ole::VarArrayHighBound(arr, 1);
}

// Characters of a UTF-8 text, as PostgreSQL counts them against VARCHAR(n).
size_t Chars(const std::string& s) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "é" is the
    // two bytes C3 A9, and counts as 1.
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The buffer starts zeroed and one byte is held back, so the text stays terminated even when the
// name is cut short or the call fails.
std::string HostName() {
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    return host;
}

// A single lower-case letter marks a periodic job. Such a job is checked against its schedule at
// submission and rescheduled by FinishRun; any other kind runs once.
bool IsLowerKind(const std::string& kind) {
    return kind.size() == 1 && kind[0] >= 'a' && kind[0] <= 'z';
}

// Begins a transaction that writes: SQLite takes its write lock at once, so two writers never
// deadlock upgrading read locks.
struct TWriteTxn {
    // The caller's connection: the transaction lives on it and must outlast this object.
    db::TADOConnection& Conn;
    // Commit clears this, so the destructor rolls back only a transaction left open by an
    // exception or an early return.
    bool Open = true;
    TWriteTxn(db::TADOConnection& c, bool pg) : Conn(c) {
        // PostgreSQL's plain BEGIN: its row locks and advisory locks order the writers instead.
        Conn.Execute(pg ? "BEGIN" : "BEGIN IMMEDIATE");
    }
    void Commit() {
        Conn.Execute("COMMIT");
        Open = false;
    }
    // Errors from the rollback are swallowed because this may run while an exception unwinds, and
    // a throwing destructor would end the program.
    ~TWriteTxn() {
        if (!Open) return;
        try {
            Conn.Execute("ROLLBACK");
        } catch (...) {
        }
    }
};

} // namespace

// The schedule's date text followed by two-digit hour, minute and second. FromStamp reads it back.
std::string Stamp(rtl::TDateTime t) {
    const schedule::RunTime r = schedule::RunTimeOf(t);
    return r.Date + Pad(r.Hour, 2) + Pad(r.Minute, 2) + Pad(r.Second, 2);
}

rtl::TDateTime FromStamp(const std::string& s) {
    // Only exactly 14 digits pass, so the substrings and stoi calls below cannot fail on the shape
    // of the text.
    if (s.size() != 14 || s.find_first_not_of("0123456789") != std::string::npos)
        throw rtl::EConvertError("'" + s + "' is not a time stamp YYYYMMDDHHNNSS");
    schedule::RunTime r;
    r.Date = s.substr(0, 8);
    r.Hour = std::stoi(s.substr(8, 2));
    r.Minute = std::stoi(s.substr(10, 2));
    r.Second = std::stoi(s.substr(12, 2));
    return schedule::DateTimeOf(r);
}

namespace {

// Each byte becomes two lower-case digits, high nibble first; for example, byte 0x3F becomes "3f".
// DecodeData accepts only this lower-case form.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The bytes of the texts in a variant, through nested arrays: a cheap bound to refuse huge
// data before encoding it.
size_t TextBytes(const Variant& v) {
    // The sum descends into nested one-dimensional arrays, so text hidden inside elements is still
    // counted.
    if (ole::VarIsArray(v)) {
        // Returning 0 lets the check on the encoded size in Submit decide for arrays of other
        // shapes.
        if (ole::VarArrayDimCount(v) != 1) return 0; // the encoding's own count decides
        size_t n = 0;
        for (int i = ole::VarArrayLowBound(v, 1); i <= ole::VarArrayHighBound(v, 1); ++i)
            n += TextBytes(v[i]);
        return n;
    }
    // Non-text values add nothing here; numbers and dates are small, and the encoded size bounds
    // them anyway.
    return v.IsString() ? Text(v).size() : 0;
}

} // namespace

// The wire encoding turned into hex, so it fits the TEXT columns DATA and VALS.
std::string EncodeData(const Variant& data) {
    return Hex(midas::EncodeVariant(data));
}

Variant DecodeData(const std::string& text) {
    // Hex comes in pairs, so an odd length cannot be decoded.
    if (text.size() % 2) throw rtl::EConvertError("stored job data has an odd length");
    // Accepts only the digits Hex writes; upper-case or any other character throws.
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw rtl::EConvertError(std::string("stored job data holds '") + c + "'");
    };
    std::string bytes(text.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
    return midas::DecodeVariant(bytes.data(), bytes.size());
}

// Returns false at the first failed check, with the reason in why. The expected layout is [0] the
// environment with items 1 to 12, [1] option texts, [2] option values, and, for periodic jobs, [3]
// the periodic array and [4] the dynamic fields. WriteBatch reads these items without further
// checks.
bool CheckConditionData(const Variant& data, std::string& why) {
    auto fail = [&](std::string reason) {
        why = std::move(reason);
        return false;
    };
    // The array must start at 0 and hold at least [0] to [2].
    if (!ole::VarIsArray(data) || ole::VarArrayDimCount(data) != 1 ||
        ole::VarArrayLowBound(data, 1) != 0 || ole::VarArrayHighBound(data, 1) < 2)
        return fail("condition data is not an array [environment, option texts, option values]");
    const Variant& env = data[0];
    // Both ends of the range are checked, which puts every item from 1 to 12 inside the bounds.
    if (!InBounds(env, 1) || !InBounds(env, 12))
        return fail("the environment (condition data [0]) does not hold items 1 to 12");
    // An empty program id is refused, as is a non-text one.
    if (!env[1].IsString() || Text(env[1]).empty())
        return fail("environment item 1 (program id) is not a text: " +
                    ole::VarTypeAsText(env[1].VarType()));
    // Trimmed first, because WriteBatch stores the trimmed, upper-cased id in PROGRAM VARCHAR(20).
    if (Chars(rtl::Trim(Text(env[1]))) > 20)
        return fail("environment item 1 (program id) is longer than 20 characters");
    // The columns the job row keeps them in; one over-long value would fail a whole batch.
    static const struct {
        // Item is the environment index; Max is the column width in characters.
        int Item, Max;
        const char* Name;
    } columns[] = {{4, 20, "company id"}, {5, 20, "user id"}, {6, 40, "company database"}};
    // Each of items 4, 5 and 6 must fit its column: COMPANY (20), USERID (20) and COMPANYDB (40).
    for (const auto& c : columns) {
        // An array would not convert to one text for the column.
        if (ole::VarIsArray(env[c.Item]))
            return fail("environment item " + std::to_string(c.Item) + " (" + c.Name +
                        ") is an array");
        if (Chars(Text(env[c.Item])) > size_t(c.Max))
            return fail("environment item " + std::to_string(c.Item) + " (" + c.Name +
                        ") is longer than " + std::to_string(c.Max) + " characters");
    }
    // A non-text item becomes "", which then fails the one-letter test.
    const std::string kind = env[9].IsString() ? Text(env[9]) : std::string();
    // The cast to unsigned char keeps isalpha defined for bytes above 127.
    if (kind.size() != 1 || !std::isalpha(static_cast<unsigned char>(kind[0])))
        return fail("environment item 9 (program kind) is not one letter");
    if (!env[10].IsNumeric())
        return fail("environment item 10 (run mode) is not a number: " +
                    ole::VarTypeAsText(env[10].VarType()));
    // Compared as a double, so a value such as 1.5 is refused as well.
    const double mode = env[10].AsDouble();
    if (mode != 0 && mode != 1 && mode != 2)
        return fail("environment item 10 (run mode) is " + Text(env[10]) + ", not 0, 1 or 2");
    // Only dates and plain doubles are taken as start times.
    const uint16_t t11 = env[11].BaseType();
    if (t11 != ole::varDate && t11 != ole::varDouble)
        return fail("environment item 11 (start time) is not a date-time: " +
                    ole::VarTypeAsText(env[11].VarType()));
    // Written as !(x > 0) so that NaN is refused along with zero and negative values.
    if (!(env[11].AsDouble() > 0))
        return fail("environment item 11 (start time) is " + Text(env[11]));
    // Receivers may be text, empty or null.
    if (!env[12].IsString() && !env[12].IsEmpty() && !env[12].IsNull())
        return fail("environment item 12 (receivers) is not a text");
    const std::string receivers = rtl::Trim(Text(env[12]));
    // An empty value or "N" means no receivers, the same test WriteNotices makes.
    if (!receivers.empty() && receivers != "N") {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_string(receivers.c_str());
        // Refuses both a parse error and a document without a root element.
        if (!r || !doc.document_element())
            return fail(std::string("environment item 12 (receivers) is not XML: ") +
                        r.description());
        // WriteNotices walks the children of this root, so it must be named Root.
        if (std::string(doc.document_element().name()) != "Root")
            return fail(std::string("environment item 12 (receivers): the root element is <") +
                        doc.document_element().name() + ">, not <Root>");
    }
    if (!ole::VarIsArray(data[1])) return fail("condition data [1] (option texts) is not an array");
    if (!ole::VarIsArray(data[2]))
        return fail("condition data [2] (option values) is not an array");
    // Periodic jobs also need [3] and [4], which FinishRun reads for the next run.
    if (IsLowerKind(kind)) {
        if (ole::VarArrayHighBound(data, 1) < 4)
            return fail("a periodic job (kind '" + kind +
                        "') carries no periodic and dynamic-field arrays ([3], [4])");
        // The first run is computed from the start time in item 11. Invalid reports the schedule's
        // error; Finished means the range would never run the job at all.
        const schedule::RunAnswer first =
            schedule::FirstRun(data[3], schedule::RunTimeOf(env[11].AsDouble()));
        if (first.Status == schedule::RunStatus::Invalid)
            return fail("periodic array (condition data [3]): " + first.Error);
        if (first.Status == schedule::RunStatus::Finished)
            return fail("periodic array (condition data [3]): the range ends before its first run");
        if (!ole::VarIsArray(data[4]))
            return fail("condition data [4] (dynamic-field array) is not an array");
    }
    // Every check passed; why is left as the caller gave it.
    return true;
}

// Starts from TCounterConfig's defaults, fills the connection, package directories, log directory
// and port from the installation's settings, then lets the ReportCounter section of its ini file
// override them.
TCounterConfig ConfigFromInstallation() {
    TOrvaneIniS ini;
    TCounterConfig c;
    const Variant& s = ini.DBSettings;
    // Item (0,3) names the database type. Any value other than the three PostgreSQL spellings
    // falls back to SQLite, with item (0,4) as the file.
    const std::string type = rtl::UpperCase(Text(s.At({0, 3})));
    if (type == "POSTGRESQL" || type == "PGSQL" || type == "POSTGRES")
        c.ConnectionString = "Provider=PostgreSQL;Host='" + Text(s.At({0, 5})) + "';Database='" +
                             Text(s.At({0, 4})) + "';User ID='" + Text(s.At({0, 1})) +
                             "';Password='" + Text(s.At({0, 2})) + "'";
    else
        c.ConnectionString = "Provider=SQLite;Data Source='" + Text(s.At({0, 4})) + "'";
    // Every work package path of the installation becomes a package directory.
    for (int i = 0; i < ini.WorkDLLPaths.Count(); ++i)
        c.PackageDirs.push_back(ini.WorkDLLPaths[i]);
    // Logs go to a Log folder under the server path; without a server path LogDir stays as
    // configured.
    if (!ini.ServerPath.empty())
        c.LogDir = win::IncludeTrailingPathDelimiter(ini.ServerPath) + "Log/";
    // The port from item (2,1) is used only when it is numeric; otherwise the default stays.
    c.Port = s.At({2, 1}).IsNumeric() ? s.At({2, 1}).AsInteger() : c.Port;
    // Values from the ini file take precedence over the settings read above.
    if (!ini.IniFileName.empty()) {
        win::TIniFile f(ini.IniFileName);
        const std::string conn = f.ReadString("ReportCounter", "ConnectionString", "");
        if (!conn.empty()) c.ConnectionString = conn;

        // Values are clamped to at least 1 worker, 10 ms polling, a 1-second lease and 1024 data
        // bytes. For example, PollMs=0 becomes 10.
        c.Workers = std::max(1, f.ReadInteger("ReportCounter", "Workers", c.Workers));
        c.PollMs = std::max(10, f.ReadInteger("ReportCounter", "PollMs", c.PollMs));
        c.SyncCommits = f.ReadBool("ReportCounter", "SyncCommits", true);
        c.LeaseSeconds =
            std::max(1, f.ReadInteger("ReportCounter", "LeaseSeconds", c.LeaseSeconds));
        c.Notify = f.ReadBool("ReportCounter", "Notify", true);
        // Trimmed and lower-cased so that later comparisons ignore case and spaces.
        c.LocalRunner =
            rtl::LowerCase(rtl::Trim(f.ReadString("ReportCounter", "LocalRunner", c.LocalRunner)));
        c.MaxDataBytes = size_t(
            std::max(1024, f.ReadInteger("ReportCounter", "MaxDataBytes", int(c.MaxDataBytes))));
        c.Address = f.ReadString("ReportCounter", "Address", c.Address);
        // The port read here is not clamped, unlike the values above.
        c.Port = f.ReadInteger("ReportCounter", "Port", c.Port);
        c.Secret = f.ReadString("ReportCounter", "Secret", "");
        // Claims are recovered by instance name: daemons sharing a queue need names of their own.
        c.Instance = f.ReadString("ReportCounter", "Instance", "");
        // Remembers whether the name was given, since without one it is derived below.
        c.InstanceGiven = !c.Instance.empty();
    }
    // The default name is host:port. For example, two daemons on one host with different ports get
    // distinct names, and so keep separate claims.
    if (!c.InstanceGiven) c.Instance = HostName() + ":" + std::to_string(c.Port);
    return c;
}

// Writes nothing without a log directory. Otherwise it appends one line to a file per day, named
// by the date part of the stamp.
void LogLine(const TCounterConfig& config, const std::string& text) {
    if (config.LogDir.empty()) return;
    const rtl::TDateTime now = rtl::Now();
    const std::string st = Stamp(now);
    std::ofstream out(config.LogDir + "ReportCounter_" + st.substr(0, 8) + ".log", std::ios::app);
    // The stamp becomes "[YYYY/MM/DD HH:NN:SS] " before the text.
    out << "[" << st.substr(0, 4) << "/" << st.substr(4, 2) << "/" << st.substr(6, 2) << " "
        << st.substr(8, 2) << ":" << st.substr(10, 2) << ":" << st.substr(12, 2) << "] " << text
        << "\n";
}

// --- the store ------------------------------------------------------------------------------

struct TJobStore::TPending {
    // One Submit request, living on the submitter's stack. Data points at the caller's variant,
    // which stays valid because Submit waits until the request is written.
    const Variant* Data;
    std::string Encoded, Values; // encoded by the caller, outside the writer's lock
    bool Direct;
    std::string Computer;
    // Set under FMutex by whichever thread wrote the batch, whether the write succeeded or failed.
    bool Done = false;
    // Filled by WriteBatch: the new job number, or the reason the batch failed.
    std::string JobNo, Error;
};

// Without a clock the store uses rtl::Now. Now(), and through it submission and notice stamps,
// follow whatever clock is given.
TJobStore::TJobStore(TCounterConfig config) : FConfig(std::move(config)) {
    if (!FConfig.Clock) FConfig.Clock = [] { return rtl::Now(); };
}

TJobStore::~TJobStore() = default;

// One store per connection string in the process, so all submitters share one writer and its group
// commit. The weak_ptr lets the store go once its last holder drops it; a later call then builds a
// new one. For an existing store, the first caller's config stays in force.
std::shared_ptr<TJobStore> TJobStore::Shared(const TCounterConfig& config) {
    static std::mutex m;
    static std::map<std::string, std::weak_ptr<TJobStore>> stores;
    std::lock_guard lock(m);
    std::weak_ptr<TJobStore>& slot = stores[config.ConnectionString];
    std::shared_ptr<TJobStore> s = slot.lock();
    if (!s) {
        s = std::make_shared<TJobStore>(config);
        slot = s;
    }
    return s;
}

rtl::TDateTime TJobStore::Now() const {
    return FConfig.Clock();
}

// The test is a case-insensitive search for "postgres" anywhere in the connection string.
bool TJobStore::IsPostgres() const {
    return rtl::LowerCase(FConfig.ConnectionString).find("postgres") != std::string::npos;
}

// Each call opens a new connection, which the caller owns. The schema is created only by the first
// call that gets FConnMutex; later calls skip it.
std::unique_ptr<db::TADOConnection> TJobStore::Connect() {
    auto conn = std::make_unique<db::TADOConnection>(nullptr);
    conn->SetLoginPrompt(false);
    conn->SetConnectionString(FConfig.ConnectionString);
    conn->Open();
    // A per-connection setting, so it is repeated on every connection; it applies only to SQLite
    // when SyncCommits is off.
    if (!FConfig.SyncCommits && !IsPostgres()) conn->Execute("PRAGMA synchronous = NORMAL");
    std::lock_guard lock(FConnMutex);
    if (!FSchemaReady) {
        const bool pg = IsPostgres();
        // Set before the transaction opens, because SQLite cannot switch into WAL mode inside one.
        if (!pg) conn->Execute("PRAGMA journal_mode = WAL");
        TWriteTxn txn(*conn, pg);
        // Serialises schema creation across processes; the lock is released when the transaction
        // ends.
        if (pg) conn->Execute("SELECT pg_advisory_xact_lock(" + std::to_string(SchemaLock) + ")");
        for (const char* sql : Schema)
            conn->Execute(sql);
        // Queues made before jobs carried leases. Looked up first: ALTER TABLE locks the table
        // against every running daemon even when there is nothing to add.
        const char* hasLease =
            pg ? "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                 "current_schema() AND table_name = 'rcjob' AND column_name = 'lease'"
               : "SELECT COUNT(*) FROM pragma_table_info('RCJOB') WHERE name = 'LEASE'";
        // A count of 0 means the table lacks LEASE, so the column is added.
        if (conn->SelectRows(hasLease, "")[0][0].AsInteger() == 0)
            conn->Execute("ALTER TABLE RCJOB ADD COLUMN LEASE VARCHAR(14)");
        txn.Commit();
        // Marked only after the commit, so a failed attempt is tried again by the next Connect.
        FSchemaReady = true;
    }
    return conn;
}

// Registered runners are woken by Submit after queued jobs are written.
void TJobStore::AddRunner(TJobRunner* runner) {
    std::lock_guard lock(FRunnersMutex);
    FRunners.push_back(runner);
}

void TJobStore::RemoveRunner(TJobRunner* runner) {
    std::lock_guard lock(FRunnersMutex);
    std::erase(FRunners, runner);
}

// Validation and encoding happen before the lock, so concurrent submitters do that work in
// parallel. The writing itself is shared through FQueue, and the call returns the job number or
// throws the batch's error.
std::string TJobStore::Submit(const Variant& data, bool direct, const std::string& computer) {
    TPending me{&data, {}, {}, direct, computer, false, {}, {}};
    {
        const auto tooLarge = [this](size_t bytes) {
            return rtl::EOleError("the condition data takes " + std::to_string(bytes) +
                                  " bytes, more than the " + std::to_string(FConfig.MaxDataBytes) +
                                  " a job may carry");
        };
        // The cheap count of text bytes refuses huge data before paying for the encoding.
        if (const size_t texts = TextBytes(data); texts > FConfig.MaxDataBytes)
            throw tooLarge(texts);
        const std::string bytes = midas::EncodeVariant(data);
        // The encoded size is the real limit; it also covers non-text data and arrays TextBytes
        // skipped.
        if (bytes.size() > FConfig.MaxDataBytes) throw tooLarge(bytes.size());
        if (Chars(computer) > 60)
            throw rtl::EOleError("the computer name is longer than 60 characters");
        // The bytes already encoded for the size check are reused, so the data is not encoded
        // twice.
        me.Encoded = Hex(bytes);
        // Option values ([2]) are kept apart in VALS, which FinishRun may replace for the next run
        // of a periodic job.
        me.Values = EncodeData(data[2]);
    }
    std::unique_lock lock(FMutex);
    FQueue.push_back(&me);
    // Group commit: whoever finds no writer at work writes every request waiting so far.
    while (!me.Done) {
        if (!FWriting) {
            FWriting = true;
            std::vector<TPending*> batch;
            batch.swap(FQueue);
            // Unlocked during the write so other requests can queue for the next batch.
            lock.unlock();
            WriteBatch(batch);
            lock.lock();
            FWriting = false;
            // Done is set for the whole batch, both on success and on error.
            for (TPending* p : batch)
                p->Done = true;
            FDone.notify_all();
        } else {
            FDone.wait(lock);
        }
    }
    lock.unlock();
    // Thrown only after the lock is released.
    if (!me.Error.empty()) throw rtl::EOleError(me.Error);
    // Runners claim only non-direct jobs, so only those need a wake.
    if (!direct) {
        std::lock_guard l(FRunnersMutex);
        for (TJobRunner* r : FRunners)
            r->Wake();
    }
    return me.JobNo;
}

// Writes the whole batch in one transaction. On any exception every request gets the same error,
// and the rollback also returns the numbers taken for the batch.
void TJobStore::WriteBatch(std::vector<TPending*>& batch) {
    try {
        // The writer connection is opened lazily and kept between batches.
        if (!FWriter) FWriter = Connect();
        db::TADOConnection& c = *FWriter;
        const bool pg = IsPostgres();
        const rtl::TDateTime now = Now();
        // The day part of the submission stamp selects the day's job counter.
        const std::string submitted = Stamp(now), day = submitted.substr(0, 8);
        TWriteTxn txn(c, pg);
        // The day's counter moves by the whole batch under the row's write lock: no number is
        // read first and taken later, so concurrent writers never meet on one.
        const Variant last = c.SelectRows(
            "INSERT INTO RCSEQ (DAY, LASTNO) VALUES (:DAY, :N) ON CONFLICT (DAY) DO UPDATE "
            "SET LASTNO = RCSEQ.LASTNO + excluded.LASTNO RETURNING LASTNO",
            "", {{"DAY", day}, {"N", int(batch.size())}});
        // RETURNING gives the new highest number. For example, a batch of 3 with a previous LASTNO
        // of 41 returns 44.
        const int64_t high = last[0][0].AsInt64();
        // Job numbers have six digits, so a day can hold at most 999999 jobs.
        if (high > 999999)
            throw rtl::EOleError("job numbers of " + day + " are used up (" + std::to_string(high) +
                                 " > 999999)");
        // In the example, no starts at 41, and the rows get 42, 43 and 44.
        int64_t no = high - int64_t(batch.size());
        // PostgreSQL takes many rows to a statement, saving round trips; SQLite, in process,
        // is quicker with one small statement per row than with preparing a long one.
        static const char* const columns[] = {
            "JOBNO",  "PROGRAM",  "KIND",      "COMPANY", "USERID", "COMPANYDB", "RUNMODE", "PRIO",
            "DIRECT", "COMPUTER", "SUBMITTED", "NEXTRUN", "STATUS", "STARTED",   "DATA",    "VALS"};
        // PostgreSQL puts up to 32 rows in each statement; SQLite puts one.
        const size_t rowsPerStatement = pg ? 32 : 1;
        for (size_t from = 0; from < batch.size(); from += rowsPerStatement) {
            const size_t to = std::min(batch.size(), from + rowsPerStatement);
            // RUNCOUNT is written as the literal 0 ahead of the named columns.
            std::string sql = "INSERT INTO RCJOB (RUNCOUNT";
            for (const char* col : columns)
                sql += std::string(", ") + col;
            sql += ") VALUES ";
            db::TSqlParams params;
            params.reserve((to - from) * std::size(columns));
            for (size_t k = from; k < to; ++k) {
                TPending* p = batch[k];
                const Variant& d = *p->Data;
                const Variant& env = d[0];
                // The job number is the day followed by six digits, so sorting the texts follows
                // submission order across days.
                p->JobNo = day + Pad(int(++no), 6);
                // The mode was checked to be 0, 1 or 2, so the truncation is exact.
                const int mode = int(env[10].AsDouble());
                const std::string kind = Text(env[9]);
                // Mode 2 waits for the start time in item 11; other modes are due at submission.
                const std::string next = mode == 2 ? Stamp(env[11].AsDouble()) : submitted;
                // These values follow the columns array in order. PRIO is 0 for mode 1 with a
                // non-periodic kind and 1 otherwise, and claims take lower PRIO first. A direct
                // job is stored as already running, with no NEXTRUN, so no claim ever picks it.
                const Variant values[] = {p->JobNo,
                                          rtl::UpperCase(rtl::Trim(Text(env[1]))),
                                          kind,
                                          Text(env[4]),
                                          Text(env[5]),
                                          Text(env[6]),
                                          mode,
                                          mode == 1 && !IsLowerKind(kind) ? 0 : 1,
                                          p->Direct ? 1 : 0,
                                          p->Computer,
                                          submitted,
                                          p->Direct ? Variant::Null() : Variant(next),
                                          p->Direct ? "running" : "queued",
                                          p->Direct ? Variant(submitted) : Variant::Null(),
                                          p->Encoded,
                                          p->Values};
                // Each row opens with the literal 0 for RUNCOUNT.
                sql += k == from ? "(0" : ", (0";
                for (size_t col = 0; col < std::size(columns); ++col) {
                    // Names carry the row's index within the statement, such as JOBNO_0 and
                    // JOBNO_1, so each parameter is unique.
                    std::string name = std::string(columns[col]) + "_" + std::to_string(k - from);
                    sql += ", :" + name;
                    params.emplace_back(std::move(name), values[col]);
                }
                sql += ")";
            }
            c.Execute(sql, params);
        }
        // Runners of other processes LISTEN; the notice is delivered when this commits.
        if (pg && FConfig.Notify &&
            std::any_of(batch.begin(), batch.end(), [](const TPending* p) { return !p->Direct; }))
            c.Execute(std::string("NOTIFY ") + TPgListener::Channel());
        txn.Commit();
    } catch (const std::exception& e) {
        for (TPending* p : batch)
            p->Error = std::string("the job was not queued: ") + e.what();
        // A broken connection is opened afresh by the next batch.
        FWriter.reset();
    }
}

// Returns false when no queued, non-direct job is due (NEXTRUN at or before now, by stamp order).
// The outer STATUS test makes the update take nothing if the chosen row has already left the
// queue. On success, claim holds the decoded data and values, the due stamp and the runs so far.
bool TJobStore::ClaimNext(db::TADOConnection& conn, TClaim& claim) {
    const bool pg = IsPostgres();
    // One statement picks and takes the job: SQLite runs it under its write lock; PostgreSQL
    // skips rows another runner has locked, so each job goes to exactly one runner.
    const Variant rows = conn.SelectRows(
        std::string("UPDATE RCJOB SET STATUS = 'running', OWNER = :OWNER, STARTED = :NOW, "
                    "LEASE = :LEASE "
                    "WHERE STATUS = 'queued' AND JOBNO = (SELECT JOBNO FROM RCJOB "
                    "WHERE STATUS = 'queued' AND DIRECT = 0 AND NEXTRUN <= :NOW "
                    "ORDER BY PRIO, NEXTRUN, JOBNO LIMIT 1") +
            (pg ? " FOR UPDATE SKIP LOCKED" : "") +
            ") RETURNING JOBNO, DATA, VALS, NEXTRUN, RUNCOUNT",
        "", {{"OWNER", FConfig.Instance}, {"NOW", Stamp(Now())}, {"LEASE", LeaseUntil()}});
    // An empty result has a high bound of -1.
    if (ole::VarArrayHighBound(rows, 1) < 0) return false;
    const Variant& r = rows[0];
    claim.JobNo = Text(r[0]);
    claim.Data = DecodeData(Text(r[1]));
    // Values comes from VALS, which may have been moved on by earlier runs; Data keeps the
    // original submission.
    claim.Values = DecodeData(Text(r[2]));
    claim.Due = Text(r[3]);
    claim.RunCount = r[4].AsInteger();
    return true;
}

// Every running, non-direct job recorded under this instance name goes back to the queue, without
// its lease.
void TJobStore::Requeue(const std::string& instance) {
    auto conn = Connect();
    conn->Execute("UPDATE RCJOB SET STATUS = 'queued', OWNER = NULL, LEASE = NULL "
                  "WHERE STATUS = 'running' AND DIRECT = 0 AND OWNER = :OWNER",
                  {{"OWNER", instance}});
}

std::string TJobStore::LeaseUntil() const {
    // Seconds become a fraction of a day. For example, 30 seconds adds 30/86400.
    return Stamp(rtl::Now() + FConfig.LeaseSeconds / 86400.0);
}

// The node row is inserted once and refreshed afterwards; STARTED stays from the first insert. The
// leases of this instance's running jobs are extended too, so this must run more often than
// LeaseSeconds or TakeOverExpired returns those jobs to the queue.
void TJobStore::Heartbeat(db::TADOConnection& conn, const std::string& kind) {
    const std::string now = Stamp(rtl::Now()), until = LeaseUntil();
    conn.Execute("INSERT INTO RCNODE (INSTANCE, KIND, HOST, PID, STARTED, BEAT, EXPIRES) "
                 "VALUES (:I, :K, :H, :P, :NOW, :NOW, :UNTIL) ON CONFLICT (INSTANCE) DO UPDATE "
                 "SET KIND = excluded.KIND, HOST = excluded.HOST, PID = excluded.PID, "
                 "BEAT = excluded.BEAT, EXPIRES = excluded.EXPIRES",
                 {{"I", FConfig.Instance},
                  {"K", kind},
                  {"H", HostName()},
                  {"P", int(::getpid())},
                  {"NOW", now},
                  {"UNTIL", until}});
    conn.Execute("UPDATE RCJOB SET LEASE = :UNTIL WHERE STATUS = 'running' AND DIRECT = 0 "
                 "AND OWNER = :I",
                 {{"UNTIL", until}, {"I", FConfig.Instance}});
}

void TJobStore::Leave(db::TADOConnection& conn) {
    // Removes this instance's node row, so Nodes no longer lists it.
    conn.Execute("DELETE FROM RCNODE WHERE INSTANCE = :I", {{"I", FConfig.Instance}});
}

// Returns the numbers of the jobs sent back, meaning those running whose lease stamp is earlier
// than now. Their runners then fail the ownership check in FinishRun.
std::vector<std::string> TJobStore::TakeOverExpired(db::TADOConnection& conn) {
    // A conditional update: SQLite runs it under its write lock; PostgreSQL skips rows another
    // runner is taking back at the same moment. Either way each expired job returns to the
    // queue once, and one claim then runs it.
    const Variant rows = conn.SelectRows(
        std::string("UPDATE RCJOB SET STATUS = 'queued', OWNER = NULL, LEASE = NULL "
                    "WHERE STATUS = 'running' AND DIRECT = 0 AND LEASE < :NOW") +
            (IsPostgres() ? " AND JOBNO IN (SELECT JOBNO FROM RCJOB WHERE STATUS = 'running' "
                            "AND DIRECT = 0 AND LEASE < :NOW FOR UPDATE SKIP LOCKED)"
                          : "") +
            " RETURNING JOBNO",
        "", {{"NOW", Stamp(rtl::Now())}});
    std::vector<std::string> jobs;
    for (int i = 0; i <= ole::VarArrayHighBound(rows, 1); ++i)
        jobs.push_back(Text(rows[i][0]));
    // Listening runners are told jobs are waiting again, as after a submission.
    if (!jobs.empty() && IsPostgres() && FConfig.Notify)
        conn.Execute(std::string("NOTIFY ") + TPgListener::Channel());
    return jobs;
}

std::vector<TJobStore::TNode> TJobStore::Nodes() {
    auto conn = Connect();
    const std::string now = Stamp(rtl::Now());
    // Every node row is read, with expired ones included.
    const Variant rows = conn->SelectRows(
        "SELECT INSTANCE, KIND, HOST, PID, BEAT, EXPIRES FROM RCNODE ORDER BY INSTANCE", "");
    std::vector<TNode> out;
    for (int i = 0; i <= ole::VarArrayHighBound(rows, 1); ++i) {
        const Variant& r = rows[i];
        TNode n;
        n.Instance = Text(r[0]);
        n.Kind = Text(r[1]);
        n.Host = Text(r[2]);
        // A null PID reads as 0.
        n.Pid = r[3].IsNumeric() ? r[3].AsInteger() : 0;
        n.Beat = Text(r[4]);
        n.Expires = Text(r[5]);
        // Alive means EXPIRES is at or after now; both are stamps, so text order is time order.
        n.Alive = n.Expires >= now;
        out.push_back(std::move(n));
    }
    return out;
}

// True if any live node has the kind "daemon".
bool TJobStore::DaemonAlive() {
    for (const TNode& n : Nodes())
        if (n.Alive && n.Kind == "daemon") return true;
    return false;
}

// The next state is worked out before the transaction, keeping schedule work out of the write
// lock. Returns false, recording nothing, when the job no longer belongs to this instance.
bool TJobStore::FinishRun(db::TADOConnection& conn, const TClaim& claim, bool ok,
                          const std::string& message, rtl::TDateTime started,
                          rtl::TDateTime ended) {
    const bool pg = IsPostgres();
    const Variant& env = claim.Data[0];
    const std::string kind = Text(env[9]);
    std::string status = ok ? "done" : "failed";
    std::string text = message;
    Variant nextRun = Variant::Null(), values;
    // Only periodic kinds are rescheduled; other jobs end as done or failed.
    if (IsLowerKind(kind)) {
        // The next run of a periodic job; hourly steps keep their spacing from the due time,
        // calendar cycles skip runs missed while nobody was running the queue.
        const schedule::RunTime due = schedule::RunTimeOf(FromStamp(claim.Due));
        const schedule::RunTime now = schedule::RunTimeOf(ended);
        schedule::Cycle cycle;
        std::string err;
        // A periodic array whose cycle cannot be read counts as not hourly.
        const bool hourly = schedule::ReadCycle(claim.Data[3][2], cycle, err) &&
                            cycle.Kind == schedule::CycleKind::Hours;
        const schedule::RunAnswer next =
            schedule::NextRun(claim.Data[3], hourly || now < due ? due : now, claim.RunCount + 1);
        if (next.Status == schedule::RunStatus::Run) {
            // ApplyDynamicFields takes [1] option values, [2] the periodic array and [3] the
            // dynamic fields.
            Variant input = ole::VarArrayCreate({1, 3});
            input[1] = claim.Data[2];
            input[2] = claim.Data[3];
            input[3] = claim.Data[4];
            values = ApplyDynamicFields(input, next.At.Date);
            // A non-array result means the dates could not be moved, so the job fails instead of
            // queueing.
            if (!ole::VarIsArray(values)) {
                status = "failed";
                text += (text.empty() ? "" : "; ") +
                        std::string("the dynamic date fields do not move to ") + next.At.Date;
            } else {
                status = "queued";
                // The job returns to the queue for the next run. A Finished answer leaves the
                // status as done or failed, with NEXTRUN null.
                nextRun = Stamp(schedule::DateTimeOf(next.At));
            }
        } else if (next.Status == schedule::RunStatus::Invalid) {
            status = "failed";
            text += (text.empty() ? "" : "; ") + std::string("periodic array: ") + next.Error;
        }
    }
    TWriteTxn txn(conn, pg);
    // Still ours? A runner whose heartbeat stalled past the lease has lost the job to another;
    // that one's run is the one recorded. A job cancelled while it ran keeps its status.
    const Variant mine = conn.SelectRows(std::string("SELECT STATUS, OWNER FROM RCJOB WHERE "
                                                     "JOBNO = :JOBNO") +
                                             (pg ? " FOR UPDATE" : ""),
                                         "", {{"JOBNO", claim.JobNo}});
    // Returns early when the row is missing or has another owner; the open transaction then rolls
    // back. A job cancelled while it ran still has this owner, so its run is recorded.
    if (ole::VarArrayHighBound(mine, 1) < 0 || Text(mine[0][1]) != FConfig.Instance) return false;
    // The run record keeps the job's own outcome, even when rescheduling has failed the job.
    conn.Execute("INSERT INTO RCRUN (JOBNO, RUNNO, STATUS, STARTED, ENDED, MESSAGE) "
                 "VALUES (:JOBNO, :RUNNO, :STATUS, :STARTED, :ENDED, :MESSAGE)",
                 {{"JOBNO", claim.JobNo},
                  {"RUNNO", claim.RunCount + 1},
                  {"STATUS", ok ? "done" : "failed"},
                  {"STARTED", Stamp(started)},
                  {"ENDED", Stamp(ended)},
                  {"MESSAGE", message}});
    // OWNER stays: the instance that ran the job last.
    conn.Execute("UPDATE RCJOB SET STATUS = :STATUS, LEASE = NULL, ENDED = :ENDED, "
                 "MESSAGE = :MESSAGE, RUNCOUNT = :RUNCOUNT, NEXTRUN = :NEXTRUN, "
                 "VALS = :VALS WHERE JOBNO = :JOBNO AND STATUS = 'running'",
                 {{"STATUS", status},
                  {"ENDED", Stamp(ended)},
                  {"MESSAGE", text},
                  {"RUNCOUNT", claim.RunCount + 1},
                  {"NEXTRUN", nextRun},
                  {"VALS", ole::VarIsArray(values) ? Variant(EncodeData(values))
                                                   : Variant(EncodeData(claim.Values))},
                  {"JOBNO", claim.JobNo}});
    // Notices are written in the same transaction, so they appear only when the run is recorded.
    WriteNotices(conn, env, claim.JobNo, ok, message);
    txn.Commit();
    return true;
}

// One notice row per receiver of environment item 12, numbered as the suite numbers its
// messages (the day and six digits, continuing the day's highest in ADMTC and ADMTD). Runs
// inside the caller's write transaction; PostgreSQL serialises the numbering by a lock.
void TJobStore::WriteNotices(db::TADOConnection& conn, const Variant& env, const std::string& jobNo,
                             bool ok, const std::string& message) {
    // Writes nothing for empty or "N" receivers.
    const std::string receivers = rtl::Trim(Text(env[12]));
    if (receivers.empty() || receivers == "N") return;
    pugi::xml_document doc;
    // Data that does not parse writes no notices and raises no error.
    if (!doc.load_string(receivers.c_str())) return;
    // The lock is held until the caller's transaction ends, so two writers never read the same
    // highest number.
    if (IsPostgres())
        conn.Execute("SELECT pg_advisory_xact_lock(" + std::to_string(NoticeLock) + ")");
    const rtl::TDateTime now = Now();
    const std::string stamp = Stamp17(now), day = stamp.substr(0, 8);
    // Each query yields one row, which is null on a day without messages.
    const Variant highs =
        conn.SelectRows("SELECT MAX(TC001) FROM ADMTC WHERE TC001 LIKE :P UNION ALL "
                        "SELECT MAX(TD001) FROM ADMTD WHERE TD001 LIKE :P",
                        "", {{"P", day + "%"}});
    int64_t no = 0;
    for (int i = 0; i <= ole::VarArrayHighBound(highs, 1); ++i) {
        const std::string h = Text(highs[i][0]);
        // Only 14-character numbers are read. For example, a highest of day followed by 000123
        // makes the next notice 124.
        if (h.size() == 14) no = std::max<int64_t>(no, std::stoll(h.substr(8)));
    }
    // Child elements without an ID attribute are skipped.
    for (pugi::xml_node r : doc.document_element().children()) {
        if (r.type() != pugi::node_element || std::string(r.attribute("ID").value()).empty())
            continue;
        std::ostringstream one;
        // The element is printed raw, without indentation, to be wrapped in its own Root.
        r.print(one, "", pugi::format_raw);
        // Each receiver gets its own row. TC004 and CREATE_DATE share the millisecond stamp, and
        // TC006 starts with a prefix chosen by the outcome, followed by the job number and the
        // upper-cased program id.
        conn.Execute(
            "INSERT INTO ADMTC (TC001, TC002, TC003, TC004, TC005, TC006, TC007, TC008, "
            "TC009, COMPANY, CREATOR, CREATE_DATE, FLAG) VALUES (:TC001, :TC002, :TC003, "
            ":TC004, 'N', :TC006, :TC007, :TC008, '4', :COMPANY, :CREATOR, :TC004, 1)",
            {{"TC001", day + Pad(int(++no), 6)},
             {"TC002", Text(env[5])},
             {"TC003", "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root>" + one.str() + "</Root>"},
             {"TC004", stamp},
             {"TC006",
              (ok ? "作业完成: " : "作业失败: ") + jobNo + " " + rtl::UpperCase(Text(env[1]))},
             {"TC007", jobNo},
             {"TC008", message},
             {"COMPANY", Text(env[4])},
             {"CREATOR", Text(env[5])}});
    }
}

// Records the end of a direct job, raising its run count, only while that job is still running. No
// run record or notice is written.
void TJobStore::FinishDirect(const std::string& jobNo, bool ok, const std::string& message,
                             rtl::TDateTime at) {
    auto conn = Connect();
    conn->Execute("UPDATE RCJOB SET STATUS = :STATUS, ENDED = :ENDED, MESSAGE = :MESSAGE, "
                  "RUNCOUNT = RUNCOUNT + 1 WHERE JOBNO = :JOBNO AND DIRECT = 1 "
                  "AND STATUS = 'running'",
                  {{"STATUS", ok ? "done" : "failed"},
                   {"ENDED", Stamp(at)},
                   {"MESSAGE", message},
                   {"JOBNO", jobNo}});
}

// Returns true when a row changed. Direct jobs and jobs already done, failed or cancelled cannot
// be cancelled; a running job keeps running, and FinishRun leaves it cancelled.
bool TJobStore::Cancel(const std::string& jobNo) {
    auto conn = Connect();
    return conn->Execute("UPDATE RCJOB SET STATUS = 'cancelled', ENDED = :ENDED "
                         "WHERE JOBNO = :JOBNO AND DIRECT = 0 AND STATUS IN ('queued', 'running')",
                         {{"ENDED", Stamp(Now())}, {"JOBNO", jobNo}}) > 0;
}

// Returns every job, or only queued and running ones, in job number order, which is submission
// order.
std::vector<TJobRow> TJobStore::List(bool all) {
    auto conn = Connect();
    const Variant rows = conn->SelectRows(
        std::string("SELECT JOBNO, PROGRAM, KIND, STATUS, NEXTRUN, STARTED, ENDED, MESSAGE, "
                    "COMPUTER, RUNMODE, RUNCOUNT, DIRECT, OWNER FROM RCJOB") +
            (all ? "" : " WHERE STATUS IN ('queued', 'running')") + " ORDER BY JOBNO",
        "");
    std::vector<TJobRow> out;
    for (int i = 0; i <= ole::VarArrayHighBound(rows, 1); ++i) {
        const Variant& r = rows[i];
        TJobRow j;
        j.JobNo = Text(r[0]);
        j.Program = Text(r[1]);
        j.Kind = Text(r[2]);
        j.Status = Text(r[3]);
        j.NextRun = Text(r[4]);
        j.Started = Text(r[5]);
        j.Ended = Text(r[6]);
        j.Message = Text(r[7]);
        j.Computer = Text(r[8]);
        j.RunMode = r[9].AsInteger();
        j.RunCount = r[10].AsInteger();
        j.Direct = r[11].AsInteger() != 0;
        j.Owner = Text(r[12]);
        out.push_back(std::move(j));
    }
    return out;
}

// Returns the run number and status of each recorded run of the job, in run order.
std::vector<std::pair<int, std::string>> TJobStore::RunsOf(const std::string& jobNo) {
    auto conn = Connect();
    const Variant rows =
        conn->SelectRows("SELECT RUNNO, STATUS, MESSAGE FROM RCRUN WHERE JOBNO = :J ORDER BY RUNNO",
                         "", {{"J", jobNo}});
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i <= ole::VarArrayHighBound(rows, 1); ++i)
        out.emplace_back(rows[i][0].AsInteger(), Text(rows[i][1]));
    return out;
}

} // namespace reportcounter
