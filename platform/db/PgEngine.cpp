// PostgreSQL under the ADO-style connection: one database per installation; the system's tables
// in its "public" schema, each company database a schema under its name.
#include "platform/db/SqlEngine.h"

#include "platform/rtl/SysUtils.h"

#include <libpq-fe.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <limits>

namespace db::sql {

namespace {

// Type OIDs of the built-in types (pg_type.dat).
enum : Oid {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
};

// Reports the kind for each column; Append converts values by the same OIDs, so each kind matches
// the value it produces. Any OID not listed, such as varchar or bytea, is reported as Text.
TSqlKind KindOfType(Oid type) {
    switch (type) {
    case kBool:
        return TSqlKind::Boolean;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return TSqlKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return TSqlKind::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return TSqlKind::DateTime;
    default:
        return TSqlKind::Text;
    }
}

// The functions that give the engine the MS SQL functions the system's SQL calls. Created in
// "public" once per installation (under a lock, so that two first connections do not race).
const char* const kFunctions[] = {
    "CREATE OR REPLACE FUNCTION public.isnull(anycompatible, anycompatible) "
    "RETURNS anycompatible LANGUAGE sql IMMUTABLE AS 'SELECT COALESCE($1, $2)'",
    "CREATE OR REPLACE FUNCTION public.getdate() RETURNS timestamp LANGUAGE sql VOLATILE "
    "AS 'SELECT clock_timestamp()::timestamp(3)'",
};
// FunctionsPresent compares its count against this value, so it has to match both the entries of
// kFunctions and the names in that query's IN list.
constexpr int kFunctionCount = 2;
// Advisory lock key of the function creation ("WODB" in ASCII).
constexpr const char* kFunctionLock = "SELECT pg_advisory_xact_lock(1464812610)";

// Owns a PGresult and clears it on scope exit, including when Fail throws; copying is deleted so
// the result is cleared exactly once.
struct TResult {
    PGresult* R;
    explicit TResult(PGresult* r) : R(r) {}
    ~TResult() { PQclear(R); }
    TResult(const TResult&) = delete;
    TResult& operator=(const TResult&) = delete;
};

// libpq messages end in a newline; this drops it and turns a null pointer into an empty text.
std::string Trimmed(const char* s) {
    return rtl::TrimRight(s ? s : "");
}

class TPgEngine : public ISqlEngine {
public:
    TPgEngine(const TConnectionSettings& s, int timeoutSeconds) {
        // ADO-style names are accepted as fallbacks: Host, then Server, then Data Source. Database
        // falls back to Initial Catalog in the same way.
        const std::string host = s.Get("Host", s.Get("Server", s.Get("Data Source")));
        const std::string port = s.Get("Port", "5432");
        const std::string db = s.Get("Database", s.Get("Initial Catalog"));
        const std::string user = s.Get("User ID", s.Get("User"));
        const std::string password = s.Get("Password");
        const std::string timeout = s.Get("Connect Timeout", std::to_string(timeoutSeconds));
        const std::string options = s.Get("Options"); // server settings, "-c work_mem=32MB"
        // Used only in messages: with no Host, the default port and Database "acc", it reads
        // "localhost:5432/acc", while libpq itself receives no host.
        FWhere = (host.empty() ? std::string("localhost") : host) + ":" + port + "/" + db;
        const char* keys[] = {"host",
                              "port",
                              "dbname",
                              "user",
                              "password",
                              "connect_timeout",
                              "client_encoding",
                              "application_name",
                              "options",
                              nullptr};
        // Kept parallel to keys, entry for entry; the pointers refer to locals that outlive the
        // PQconnectdbParams call.
        const char* values[] = {host.c_str(),     port.c_str(),    db.c_str(), user.c_str(),
                                password.c_str(), timeout.c_str(), "UTF8",     "orvane",
                                options.c_str(),  nullptr};
        // Empty settings fall back to libpq's defaults (PGHOST, the user's name...).
        for (int i = 0; keys[i]; ++i)
            if (values[i] && !*values[i]) values[i] = nullptr;
        // expand_dbname is 0, so the database setting is taken as a plain name, not as a
        // connection string.
        FConn = PQconnectdbParams(keys, values, 0);
        // A failed attempt still yields a PGconn, which is why the message is read before PQfinish
        // releases it.
        if (!FConn || PQstatus(FConn) != CONNECTION_OK) {
            const std::string msg = FConn ? Trimmed(PQerrorMessage(FConn)) : "out of memory";
            PQfinish(FConn);
            FConn = nullptr;
            throw EADOError("PostgreSQL database " + FWhere + " (user '" + user +
                            "'): cannot connect: " + msg);
        }
        // Notices (e.g. "function created") are not errors; keep them off the console.
        PQsetNoticeProcessor(
            FConn, [](void*, const char*) {}, nullptr);
        // A throwing constructor skips the destructor, so the connection is finished here before
        // rethrowing.
        try {
            // Date and timestamp texts then arrive in ISO form, whatever the server default, for
            // Append to parse.
            Simple("SET datestyle = ISO");
            CreateFunctions();
        } catch (...) {
            PQfinish(FConn);
            FConn = nullptr;
            throw;
        }
    }
    ~TPgEngine() override { PQfinish(FConn); }

    TSqlEngine Dialect() const override { return TSqlEngine::PostgreSQL; }
    const std::string& Where() const override { return FWhere; }
    // Nothing to do: company databases are schemas here, chosen through the search path by
    // SetDefaultDatabase.
    void UseDatabases(const std::vector<std::string>&) override {}

    // "Acme" sets search_path to "acme", public; a name holding a quote has it doubled; an empty
    // name leaves just public. Keeping public after the company schema lets the system tables and
    // the helper functions still resolve.
    void SetDefaultDatabase(const std::string& name) override {
        std::string path = "public";
        if (!name.empty()) {
            // Quoted with its case folded as an unquoted name folds, so that it names the
            // schema the company's tables were created in.
            std::string quoted = "\"";
            for (char c : name) {
                // Only ASCII capitals are folded; other bytes pass unchanged.
                const char l = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
                if (l == '"') quoted += '"';
                quoted += l;
            }
            path = quoted + "\", public";
        }
        Simple("SET search_path TO " + path);
    }

    // Parameters go as text with no declared types, so the server infers each type from its place
    // in the statement. Commands return their affected-row count; queries return 0 and hand their
    // rows to sink.
    int64_t Execute(const std::string& sql, const std::vector<ole::Variant>& params,
                    ISqlRowSink* sink) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const ole::Variant& v = params[i].Deref();
            // Null and Empty both become SQL NULL.
            if (v.IsNull() || v.IsEmpty()) {
                values[i] = nullptr;
                continue;
            }
            if (v.IsArray() || v.BaseType() == ole::varDispatch)
                Fail("parameter " + std::to_string(i + 1) + " holds a " +
                         ole::VarTypeAsText(v.VarType()) + ", not a value",
                     sql);
            // Booleans go as "1" or "0" and dates through FormatSqlDateTime; everything else uses
            // its string form.
            if (v.BaseType() == ole::varDate)
                texts[i] = FormatSqlDateTime(v.AsDate());
            else if (v.BaseType() == ole::varBoolean)
                texts[i] = v.AsBoolean() ? "1" : "0";
            else
                texts[i] = v.AsString();
            values[i] = texts[i].c_str();
        }
        TResult r(PQexecParams(FConn, sql.c_str(), int(params.size()), nullptr, values.data(),
                               nullptr, nullptr, 0));
        const ExecStatusType status = PQresultStatus(r.R);
        if (status == PGRES_COMMAND_OK) {
            // "UPDATE 3" yields "3", so the result is 3; commands without a count give an empty
            // text, so the result is 0.
            const char* n = PQcmdTuples(r.R);
            return (n && *n) ? std::atoll(n) : 0;
        }
        // Any other status, including a failed call with a null result, ends in Fail.
        if (status != PGRES_TUPLES_OK) Fail(Message(r.R), sql);
        const int ncol = PQnfields(r.R), nrow = PQntuples(r.R);
        // Without a sink the rows of a query are dropped.
        if (!sink) return 0;
        std::vector<TSqlColumn> cols(static_cast<size_t>(ncol));
        std::vector<Oid> types(static_cast<size_t>(ncol));
        for (int c = 0; c < ncol; ++c) {
            cols[size_t(c)].Name = PQfname(r.R, c);
            types[size_t(c)] = PQftype(r.R, c);
            cols[size_t(c)].Kind = KindOfType(types[size_t(c)]);
        }
        sink->Columns(cols);
        // The row count is given before the rows so the sink can size itself once.
        sink->Expect(size_t(nrow));
        std::vector<ole::Variant> row;
        for (int i = 0; i < nrow; ++i) {
            // Values are made in place in a row sized once; the sink usually takes the vector.
            row.clear();
            row.reserve(size_t(ncol));
            for (int c = 0; c < ncol; ++c) {
                // A NULL reads as an empty text: only those need asking.
                const int length = PQgetlength(r.R, i, c);
                if (length == 0 && PQgetisnull(r.R, i, c))
                    row.push_back(ole::Variant::Null());
                else
                    Append(row, std::string_view(PQgetvalue(r.R, i, c), size_t(length)),
                           types[size_t(c)]);
            }
            sink->Row(row);
        }
        return 0;
    }

private:
    // Every error passes through here, which prefixes the database location and adds the SQL when
    // there is one.
    [[noreturn]] void Fail(const std::string& message, const std::string& sql = {}) const {
        std::string text = "PostgreSQL database " + FWhere + ": " + message;
        if (!sql.empty()) text += "\nSQL: " + sql;
        throw EADOError(text);
    }

    // Prefers the result's own message and falls back to the connection's when there is no result
    // or its message is empty.
    std::string Message(const PGresult* r) const {
        std::string m = Trimmed(r ? PQresultErrorMessage(r) : PQerrorMessage(FConn));
        if (m.empty()) m = Trimmed(PQerrorMessage(FConn));
        return m;
    }

    // Accepts both statuses, so statements such as SET, BEGIN and the SELECT that takes the lock
    // all pass.
    void Simple(const std::string& sql) {
        TResult r(PQexec(FConn, sql.c_str()));
        const ExecStatusType st = PQresultStatus(r.R);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) Fail(Message(r.R), sql);
    }

    bool FunctionsPresent() {
        TResult r(PQexec(FConn, "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON "
                                "n.oid = p.pronamespace WHERE n.nspname = 'public' AND "
                                "p.proname IN ('isnull', 'getdate')"));
        if (PQresultStatus(r.R) != PGRES_TUPLES_OK) Fail(Message(r.R));
        // Checked before any transaction or lock is taken, so connections after the first skip
        // creation at no locking cost.
        return std::atoi(PQgetvalue(r.R, 0, 0)) == kFunctionCount;
    }

    void CreateFunctions() {
        if (FunctionsPresent()) return;
        // The advisory lock is transaction-scoped and held until COMMIT or ROLLBACK; a second
        // connection waits for it and then simply replaces the functions again.
        Simple("BEGIN");
        try {
            Simple(kFunctionLock);
            for (const char* f : kFunctions)
                Simple(f);
            Simple("COMMIT");
        } catch (const EADOError& e) {
            // The ROLLBACK result is discarded unchecked; rolling back also releases the lock.
            PQclear(PQexec(FConn, "ROLLBACK"));
            throw EADOError(e.Message() +
                            "\n(the functions the system's SQL needs could not be created: "
                            "the first connection of an installation needs a user allowed to "
                            "create functions in schema public)");
        }
    }

    // Builds each Variant from the column's text form, choosing by the same OIDs as KindOfType.
    static void Append(std::vector<ole::Variant>& row, std::string_view t, Oid type) {
        switch (type) {
        case kBool:
            // PostgreSQL writes booleans as t or f.
            row.emplace_back(!t.empty() && t[0] == 't');
            return;
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid: {
            int64_t v = 0;
            // When parsing fails or overflows, v keeps 0. "42" becomes an int; "2147483648" is
            // above INT_MAX and stays a 64-bit integer.
            std::from_chars(t.data(), t.data() + t.size(), v);
            if (v >= INT_MIN && v <= INT_MAX)
                row.emplace_back(int(v));
            else
                row.emplace_back(v);
            return;
        }
        case kFloat4:
        case kFloat8:
        case kNumeric: {
            double v = 0;
            const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
            if (res.ec != std::errc()) {
                // NaN and Infinity as PostgreSQL writes them.
                if (t == "NaN")
                    v = std::numeric_limits<double>::quiet_NaN();
                else if (t == "Infinity")
                    v = std::numeric_limits<double>::infinity();
                else if (t == "-Infinity")
                    v = -std::numeric_limits<double>::infinity();
            }
            // Text that fails to parse and is none of the three special words stays 0.
            row.emplace_back(v);
            return;
        }
        case kDate:
        case kTimestamp:
        case kTimestampTz: {
            double dt;
            // A date that ParseSqlDateTime cannot read is kept as its text.
            if (ParseSqlDateTime(t, dt))
                row.push_back(ole::Variant::FromDate(dt));
            else
                row.emplace_back(t);
            return;
        }
        default:
            // Every other type, such as varchar or bytea, is passed on as its text.
            row.emplace_back(t);
        }
    }

    // Null only during a constructor that is failing.
    PGconn* FConn = nullptr;
    std::string FWhere;
};

} // namespace

// Throws EADOError when connecting, setting the date style or creating the helper functions fails.
std::unique_ptr<ISqlEngine> OpenPostgres(const TConnectionSettings& settings, int timeoutSeconds) {
    return std::make_unique<TPgEngine>(settings, timeoutSeconds);
}

} // namespace db::sql
