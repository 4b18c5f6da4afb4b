// SQLite under the ADO-style connection: the system database is the connection's file, each
// company database a file "<name>.db" beside it, attached under its name when a statement first
// names it.
#include "platform/db/SqlEngine.h"

#include "platform/rtl/SysUtils.h"

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>

namespace db::sql {

namespace {

// GETDATE() results carry this subtype so that they read back as date-times.
constexpr unsigned kDateSubtype = 'D';

// Every error of this engine goes through here as EADOError, with the statement on a second line
// when one is given; it never returns.
[[noreturn]] void Fail(const std::string& where, const std::string& message,
                       const std::string& sql = {}) {
    std::string text = "SQLite database " + where + ": " + message;
    if (!sql.empty()) text += "\nSQL: " + sql;
    throw EADOError(text);
}

// Registered as getdate with no arguments. SQLITE_TRANSIENT makes SQLite copy the text before the
// local string goes away, and the subtype lets Append read the result back as a date-time in a
// column with no declared type.
void GetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    const std::string text = FormatSqlDateTime(rtl::Now());
    sqlite3_result_text(ctx, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_result_subtype(ctx, kDateSubtype);
}

// Kinds are tested in order, so a name containing DATE or TIME is a date-time before INT is looked
// for. For example, "NVARCHAR(50)" gives Text, "DECIMAL(10,2)" gives Float and "BIGINT" gives
// Integer. BIT counts as Boolean only when it is the whole name, and a null declaration (an
// expression column) gives Unknown.
TSqlKind KindOfDeclared(const char* decl) {
    if (!decl) return TSqlKind::Unknown;
    const std::string t = rtl::UpperCase(decl);
    auto has = [&](const char* s) { return t.find(s) != std::string::npos; };
    if (has("DATE") || has("TIME")) return TSqlKind::DateTime;
    if (has("BOOL") || t == "BIT") return TSqlKind::Boolean;
    if (has("INT")) return TSqlKind::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return TSqlKind::Text;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUM") || has("DEC") || has("MONEY"))
        return TSqlKind::Float;
    return TSqlKind::Unknown;
}

class TStatement {
public:
    TStatement(sqlite3* db, const std::string& sql, const std::string& where) {
        const char* tail = nullptr;
        // The length counts the terminating zero; tail is left pointing at whatever follows the
        // first statement.
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()) + 1, &FStmt, &tail) != SQLITE_OK)
            Fail(where, sqlite3_errmsg(db), sql);
        // A text of only blanks or comments prepares without error but yields no statement.
        if (!FStmt) Fail(where, "the statement is empty", sql);
        // A second statement after the first would be skipped silently; refuse it instead.
        if (tail) {
            std::string_view rest(tail);
            while (!rest.empty() && (std::isspace((unsigned char)rest[0]) || rest[0] == ';'))
                rest.remove_prefix(1);
            if (!rest.empty()) {
                // The destructor does not run when a constructor throws, so the statement is
                // finalized here first.
                sqlite3_finalize(FStmt);
                Fail(where, "only one statement can run at a time", sql);
            }
        }
    }
    // The statement has a single owner and cannot be copied, so it is finalized exactly once.
    ~TStatement() { sqlite3_finalize(FStmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    sqlite3_stmt* get() const { return FStmt; }

private:
    sqlite3_stmt* FStmt = nullptr;
};

class TSqliteEngine : public ISqlEngine {
public:
    explicit TSqliteEngine(const TConnectionSettings& s) {
        FFile = s.Get("Data Source");
        if (FFile.empty()) throw EADOError("SQLite connection string names no Data Source");
        FWhere = "'" + FFile + "'";
        const bool readOnly = rtl::SameText(s.Get("Mode"), "Read");
        const std::string create = s.Get("Create");
        // Create is on for "true" or "yes" in any case, or for "1".
        FCreate = rtl::SameText(create, "true") || rtl::SameText(create, "yes") || create == "1";
        const bool memory = FFile == ":memory:";
        // A missing file is reported in this engine's own words; ":memory:" and Create skip the
        // check.
        if (!memory && !FCreate && !std::filesystem::exists(FFile))
            Fail(FWhere, "the file does not exist");
        // Mode=Read opens read-only and never adds SQLITE_OPEN_CREATE, even when Create is set.
        FFlags = readOnly ? SQLITE_OPEN_READONLY
                          : SQLITE_OPEN_READWRITE | (FCreate ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(FFile.c_str(), &FDb, FFlags | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            // A failed open may still hand back a handle, which must be closed.
            const std::string msg = FDb ? sqlite3_errmsg(FDb) : "cannot open";
            sqlite3_close(FDb);
            FDb = nullptr;
            Fail(FWhere, msg);
        }
        sqlite3_extended_result_codes(FDb, 1);
        const std::string busy = s.Get("Busy Timeout", "5000");
        // A Busy Timeout that is not a number reads as 0, and a negative one is raised to 0;
        // either means no waiting for a lock.
        sqlite3_busy_timeout(FDb, std::max(0, std::atoi(busy.c_str())));
        sqlite3_create_function_v2(FDb, "getdate", 0, SQLITE_UTF8, nullptr, GetDate, nullptr,
                                   nullptr, nullptr);
        // A failure here leaves the handle open and the destructor will not run, so it is closed
        // before the error is rethrown.
        try {
            // Reading the schema tells a file that is no database (or is locked) at once.
            Exec("SELECT count(*) FROM sqlite_master");
            // MS SQL's usual collation compares LIKE patterns as '=' does here: by case.
            Exec("PRAGMA case_sensitive_like = ON");
            // A UNION's de-duplication and a sort build temporary b-trees; past the 2 MB page
            // cache they would go through a temporary file (≈5 % of a 100,000-row fetch).
            Exec("PRAGMA temp_store = MEMORY");
        } catch (...) {
            sqlite3_close(FDb);
            FDb = nullptr;
            throw;
        }
        // An in-memory database leaves FDir empty, and Attach then refuses every company database.
        if (!memory) FDir = std::filesystem::absolute(FFile).parent_path().string();
    }
    ~TSqliteEngine() override { sqlite3_close(FDb); }

    TSqlEngine Dialect() const override { return TSqlEngine::SQLite; }
    const std::string& Where() const override { return FWhere; }

    void UseDatabases(const std::vector<std::string>& names) override {
        for (const std::string& name : names)
            Attach(name);
    }

    // Only attaches the database; an empty name is ignored.
    void SetDefaultDatabase(const std::string& name) override {
        if (!name.empty()) Attach(name);
    }

    int64_t Execute(const std::string& sql, const std::vector<ole::Variant>& params,
                    ISqlRowSink* sink) override {
        TStatement st(FDb, sql, FWhere);
        sqlite3_stmt* s = st.get();
        const int expected = sqlite3_bind_parameter_count(s);
        // Fewer values than the statement's parameters fail the call, while extra values are
        // ignored. Binding is 1-based, so params[0] goes to ?1.
        if (expected > int(params.size())) Fail(FWhere, "a parameter has no value", sql);
        for (int i = 0; i < expected; ++i)
            Bind(s, i + 1, params[size_t(i)].Deref(), sql);
        const int ncol = sqlite3_column_count(s);
        std::vector<TSqlColumn> cols(static_cast<size_t>(ncol));
        for (int c = 0; c < ncol; ++c) {
            cols[size_t(c)].Name = sqlite3_column_name(s, c);
            cols[size_t(c)].Kind = KindOfDeclared(sqlite3_column_decltype(s, c));
        }
        // Statements without result columns, such as UPDATE, send nothing to the sink.
        if (sink && ncol > 0) sink->Columns(cols);
        std::vector<ole::Variant> row;
        for (;;) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail(FWhere, sqlite3_errmsg(FDb), sql);
            // Without a sink the rows are still stepped through, so the statement runs to its end.
            if (!sink) continue;
            // Values are made in place in a row sized once; the sink usually takes the vector.
            row.clear();
            row.reserve(size_t(ncol));
            for (int c = 0; c < ncol; ++c)
                Append(row, s, c, cols[size_t(c)].Kind);
            sink->Row(row);
        }
        // Only statements without columns report changed rows; a query answers 0.
        return ncol > 0 ? 0 : sqlite3_changes64(FDb);
    }

private:
    // Runs internal text through sqlite3_exec and prefers that call's own message, which it then
    // frees.
    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : sqlite3_errmsg(FDb);
            sqlite3_free(err);
            Fail(FWhere, msg, sql);
        }
    }

    void Attach(const std::string& name) {
        // The built-in schema names and names already attached are skipped, compared without
        // regard to case.
        if (rtl::SameText(name, "main") || rtl::SameText(name, "temp")) return;
        for (const std::string& a : FAttached)
            if (rtl::SameText(a, name)) return;
        // The name becomes a file name beside the system database: it may not lead elsewhere.
        if (name.empty() || name[0] == '.' || name.find_first_of("/\\:") != std::string::npos ||
            name.find('\0') != std::string::npos)
            Fail(FWhere, "'" + name + "' is not a company database name");
        if (FDir.empty()) Fail(FWhere, "company database '" + name + "' has no folder to lie in");
        const std::string path = (std::filesystem::path(FDir) / (name + ".db")).string();
        if (!FCreate && !std::filesystem::exists(path))
            Fail(FWhere, "company database '" + name + "' not found: " + path);
        // A schema name cannot be bound, so the name goes in double quotes; the path is bound as
        // ?1.
        const std::string sql = "ATTACH DATABASE ?1 AS \"" + name + "\"";
        TStatement st(FDb, sql, FWhere);
        sqlite3_bind_text(st.get(), 1, path.c_str(), int(path.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st.get()) != SQLITE_DONE)
            Fail("'" + path + "'",
                 std::string("cannot attach as ") + name + ": " + sqlite3_errmsg(FDb));
        // An attached file that is not a database fails only when read: find out now.
        try {
            Exec("SELECT count(*) FROM \"" + name + "\".sqlite_master");
        } catch (const EADOError& e) {
            // The result of DETACH is ignored. Because FAttached is not updated, a later call
            // tries the name again.
            sqlite3_exec(FDb, ("DETACH DATABASE \"" + name + "\"").c_str(), nullptr, nullptr,
                         nullptr);
            throw EADOError("company database '" + name + "' (" + path + "): " + e.Message());
        }
        FAttached.push_back(name);
    }

    // Maps each variant kind to an SQLite binding; integers of every width bind as 64-bit.
    void Bind(sqlite3_stmt* s, int i, const ole::Variant& v, const std::string& sql) {
        int rc = SQLITE_OK;
        switch (v.BaseType()) {
        case ole::varEmpty:
        case ole::varNull:
            rc = sqlite3_bind_null(s, i);
            break;
        case ole::varBoolean:
            rc = sqlite3_bind_int(s, i, v.AsBoolean() ? 1 : 0);
            break;
        case ole::varSmallint:
        case ole::varInteger:
        case ole::varShortInt:
        case ole::varByte:
        case ole::varWord:
        case ole::varLongWord:
        case ole::varInt64:
            rc = sqlite3_bind_int64(s, i, v.AsInt64());
            break;
        case ole::varSingle:
        case ole::varDouble:
        case ole::varCurrency:
            rc = sqlite3_bind_double(s, i, v.AsDouble());
            break;
        // Dates bind as text in the engine format, so they compare with GETDATE's text and read
        // back as date-times.
        case ole::varDate: {
            const std::string t = FormatSqlDateTime(v.AsDate());
            rc = sqlite3_bind_text(s, i, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            // Arrays and dispatch objects are refused; every other kind binds as its string form.
            if (v.IsArray() || v.BaseType() == ole::varDispatch)
                Fail(FWhere,
                     "parameter " + std::to_string(i) + " holds a " +
                         ole::VarTypeAsText(v.VarType()) + ", not a value",
                     sql);
            const std::string t = v.AsString();
            rc = sqlite3_bind_text(s, i, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
        }
        // Every binding call ends in this single check.
        if (rc != SQLITE_OK) Fail(FWhere, sqlite3_errmsg(FDb), sql);
    }

    // Chooses the variant from the value's own storage class, narrowed by the column's declared
    // kind.
    static void Append(std::vector<ole::Variant>& row, sqlite3_stmt* s, int c, TSqlKind kind) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_NULL:
            row.push_back(ole::Variant::Null());
            return;
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(s, c);
            // An integer stored in a REAL or NUMERIC column comes back as double, and one in a
            // BOOL column as a boolean. Otherwise it stays an int when it fits 32 bits, so
            // 3000000000 becomes Int64.
            if (kind == TSqlKind::Float)
                row.emplace_back(double(v));
            else if (kind == TSqlKind::Boolean)
                row.emplace_back(v != 0);
            else if (v >= INT_MIN && v <= INT_MAX)
                row.emplace_back(int(v));
            else
                row.emplace_back(int64_t(v));
            return;
        }
        case SQLITE_FLOAT:
            row.emplace_back(sqlite3_column_double(s, c));
            return;
        default: {
            // Text and blobs are read as text; a null pointer stands for an empty value and
            // becomes "".
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            const std::string_view text(p ? p : "", size_t(sqlite3_column_bytes(s, c)));
            if (kind == TSqlKind::DateTime ||
                (kind == TSqlKind::Unknown &&
                 sqlite3_value_subtype(sqlite3_column_value(s, c)) == kDateSubtype)) {
                double dt;
                // Text that does not parse as a date-time falls through and is kept as a string.
                if (ParseSqlDateTime(text, dt)) {
                    row.push_back(ole::Variant::FromDate(dt));
                    return;
                }
            }
            row.emplace_back(text);
        }
        }
    }

    sqlite3* FDb = nullptr;
    std::string FFile, FWhere, FDir;
    int FFlags = 0;
    bool FCreate = false;
    std::vector<std::string> FAttached;
};

} // namespace

std::unique_ptr<ISqlEngine> OpenSqlite(const TConnectionSettings& settings) {
    return std::make_unique<TSqliteEngine>(settings);
}

} // namespace db::sql
