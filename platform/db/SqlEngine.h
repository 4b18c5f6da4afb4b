// The engines under the ADO-style connection: one interface, one implementation per engine
// (SQLite over its C API, PostgreSQL over libpq). Statements reach an engine already adapted
// (SqlDialect.h); values go in and come out as variants.
#pragma once

#include "platform/db/DB.h"
#include "platform/db/SqlDialect.h"
#include "platform/ole/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace db {
// Failures of a connection or a statement: the engine's message, where, and the statement.
RTL_EXCEPTION_CLASS(EADOError, EDatabaseError);
} // namespace db

namespace db::sql {

// What a result column holds, as far as the engine declares it; Unknown when it does not say
// (an SQLite expression): then each value keeps its own kind.
enum class TSqlKind { Unknown, Integer, Float, Text, DateTime, Boolean };

struct TSqlColumn {
    std::string Name;
    TSqlKind Kind = TSqlKind::Unknown;
};

// Receives a result: the columns once, then each row's values in column order (NULL as Null,
// integers as Integer, or Int64 beyond 32 bits, floats as Double, texts as String, date-times
// as Date, booleans as Boolean). The sink may move the values out, or take the vector itself:
// the engine fills a fresh one for the next row.
class ISqlRowSink {
public:
    virtual ~ISqlRowSink() = default;
    virtual void Columns(const std::vector<TSqlColumn>& columns) = 0;
    // How many rows follow, when the engine knows it before the first (PostgreSQL does).
    virtual void Expect(size_t /*rows*/) {}
    virtual void Row(std::vector<ole::Variant>& values) = 0;
};

class ISqlEngine {
public:
    virtual ~ISqlEngine() = default;
    virtual TSqlEngine Dialect() const = 0;
    // Runs one adapted statement with its parameters in number order. Rows go to sink (when
    // given). Answers the rows a data-changing statement touched (0 for queries). Failures
    // raise EADOError with the engine's message, the database and the statement.
    virtual int64_t Execute(const std::string& sql, const std::vector<ole::Variant>& params,
                            ISqlRowSink* sink) = 0;
    // Makes the company databases named in <db>..<table> reachable (SQLite attaches their
    // files; PostgreSQL has them as schemas already).
    virtual void UseDatabases(const std::vector<std::string>& names) = 0;
    // The database unprefixed table names are looked up in first, besides the system one.
    virtual void SetDefaultDatabase(const std::string& name) = 0;
    // Where the connection leads, for messages: the file, or host:port/database.
    virtual const std::string& Where() const = 0;
};

// Connection settings from a connection string ("Key=Value;..."): keys without regard to case,
// values optionally in double or single quotes.
struct TConnectionSettings {
    std::vector<std::pair<std::string, std::string>> Items;
    std::string Get(std::string_view key, std::string_view fallback = {}) const;
    bool Has(std::string_view key) const;
};
TConnectionSettings ParseConnectionString(std::string_view text);

// Keys: "Data Source" (file), "Mode" ("Read" opens read-only), "Create" (true: a missing file
// is created), "Busy Timeout" (milliseconds to wait for a lock, default 5000).
std::unique_ptr<ISqlEngine> OpenSqlite(const TConnectionSettings& settings);
// Keys: "Host" (name, address or socket folder), "Port", "Database", "User ID", "Password",
// "Connect Timeout" (seconds), "Options" (server settings for the session, as libpq's
// options: "-c work_mem=32MB"). Creates the system's functions once per installation.
std::unique_ptr<ISqlEngine> OpenPostgres(const TConnectionSettings& settings, int timeoutSeconds);

// Date-time texts as the engines write them: "YYYY-MM-DD HH:MM:SS.mmm" (also read without the
// fraction, without the time, or with a "T" between date and time).
std::string FormatSqlDateTime(double dateTime);
bool ParseSqlDateTime(std::string_view text, double& dateTime);

} // namespace db::sql
