// The SQL dialect adapter: the system's SQL is written for MS SQL Server and travels exactly as
// written; this is the one place that makes it run on SQLite and PostgreSQL.
//
// What the engines cannot be taught by functions of their own (registered by the engine code:
// GETDATE on both, ISNULL on PostgreSQL) is rewritten here, token by token. The tokenizer knows
// string literals ('..' with doubled quotes), quoted names ([..], "..") and comments, and never
// changes what is inside them. Rewrites:
//   <db>..<table>, <db>.dbo.<table>  ->  <db>.<table>   (attached file / schema)
//   [name]                           ->  name, or "name" when it is not a plain identifier
//   CONVERT(type, x [, style])       ->  CAST(x AS type)          (style ignored)
//   CAST(x AS type)                  ->  the type mapped for the engine (DATETIME, NVARCHAR...)
//   ISNULL(a, b)                     ->  IFNULL(a, b) on SQLite (ISNULL is a keyword there)
//   N'text'                          ->  'text' on SQLite
//   :name                            ->  ?n (SQLite) / $n (PostgreSQL), names listed in order
// Text that does not tokenize (an unterminated literal) is passed on as it is, so that the
// engine reports its own error with the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db::sql {

enum class TSqlEngine { SQLite, PostgreSQL };

enum class TSqlTokenKind {
    Space,        // blanks and comments
    Word,         // identifier or keyword (letters, digits, _, @, #, $ and bytes >= 0x80)
    QuotedName,   // [..] or ".."
    String,       // '..' (with N prefix when national)
    Number,       // 12, 1.5, 1e3, .5
    Parameter,    // :name
    Symbol,       // one character, or ::, <>, <=, >=, !=, ||
    Unterminated, // a literal, quoted name or comment without its end, up to the end of text
};

struct TSqlToken {
    TSqlTokenKind Kind;
    std::string_view Text;
};

// Splits the whole text; the tokens' texts concatenated give the text back unchanged.
std::vector<TSqlToken> Tokenize(std::string_view sql);

struct TAdaptedSql {
    std::string Text;
    // Parameter names in the order of their numbers (?1/$1 first); a name used twice in the
    // text is listed once and both places use its number. Compared without regard to case.
    std::vector<std::string> Params;
};

TAdaptedSql AdaptSql(std::string_view sql, TSqlEngine engine);

// The names of the :parameters of a text, each once, in order of first use (for a query's
// Parameters list).
std::vector<std::string> ParameterNames(std::string_view sql);

// Text of a value in SQL quotes, quote characters doubled: O'Neil -> 'O''Neil'.
std::string QuotedStr(std::string_view value);

// The company databases a text names in <db>..<table> form (each once, as written first).
std::vector<std::string> DatabasePrefixes(std::string_view sql);

} // namespace db::sql
