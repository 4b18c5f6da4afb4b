// SimpleSQL's guard: one statement that only reads. The engines enforce it again (a read-only
// file on SQLite, a read-only transaction on PostgreSQL); this check gives the clear reason
// and keeps a writing statement from reaching the database at all.
#include "suite/workcenter/WorkCenter.h"

#include "platform/db/SqlDialect.h"
#include "platform/rtl/SysUtils.h"

#include <set>

namespace workcenter {

namespace {

using db::sql::TSqlTokenKind;

// Words that make a statement write, change the schema or reach outside the statement. SELECT
// ... INTO creates a table; FOR UPDATE takes write locks.
const std::set<std::string>& WritingWords() {
    static const std::set<std::string> words = {
        "INSERT",     "UPDATE",   "DELETE",   "MERGE",  "UPSERT",    "CREATE",  "DROP",
        "ALTER",      "TRUNCATE", "GRANT",    "REVOKE", "ATTACH",    "DETACH",  "PRAGMA",
        "VACUUM",     "REINDEX",  "ANALYZE",  "COPY",   "CALL",      "EXEC",    "EXECUTE",
        "INTO",       "LOCK",     "SET",      "DO",     "LISTEN",    "NOTIFY",  "PREPARE",
        "DEALLOCATE", "COMMIT",   "ROLLBACK", "BEGIN",  "SAVEPOINT", "RELEASE",
    };
    return words;
}

std::string Shorten(const std::string& sql) {
    return sql.size() > 200 ? sql.substr(0, 200) + "..." : sql;
}

[[noreturn]] void Refuse(const std::string& why, const std::string& sql) {
    throw rtl::EOleError("SimpleSQL: " + why + "; nothing was run: " + Shorten(sql));
}

} // namespace

std::string ReadOnlyStatement(const std::string& sql, const std::string& companyDB) {
    const std::vector<db::sql::TSqlToken> tokens = db::sql::Tokenize(sql);
    std::string out;
    out.reserve(sql.size() + 32);
    std::string first;
    bool ended = false; // a ";" was met: only blanks and further ";" may follow
    for (size_t i = 0; i < tokens.size(); ++i) {
        const db::sql::TSqlToken& t = tokens[i];
        switch (t.Kind) {
        case TSqlTokenKind::Space:
            out += t.Text;
            continue;
        case TSqlTokenKind::Unterminated:
            Refuse("an unterminated literal, quoted name or comment", sql);
        case TSqlTokenKind::Symbol:
            if (t.Text == ";") {
                ended = true;
                continue; // the statement is sent without its end mark
            }
            break;
        default:
            break;
        }
        if (ended) Refuse("more than one statement", sql);
        if (t.Kind == TSqlTokenKind::Word) {
            const std::string word = rtl::UpperCase(std::string(t.Text));
            if (first.empty()) first = word;
            if (WritingWords().count(word))
                Refuse("'" + std::string(t.Text) + "' is not allowed, only reading statements are",
                       sql);
        } else if (first.empty() && !(t.Kind == TSqlTokenKind::Symbol && t.Text == "(")) {
            Refuse("the statement does not begin with SELECT or WITH", sql);
        }
        // "$$" (two symbols before the table's name) outside literals: a ReplaceAll over the
        // whole text would also change the literals.
        if (t.Kind == TSqlTokenKind::Symbol && t.Text == "$" && i + 1 < tokens.size() &&
            tokens[i + 1].Kind == TSqlTokenKind::Symbol && tokens[i + 1].Text == "$") {
            out += companyDB + "..";
            ++i;
            continue;
        }
        out += t.Text;
    }
    if (first.empty()) Refuse("the statement is empty", sql);
    if (first != "SELECT" && first != "WITH")
        Refuse("the statement begins with " + first + ", only SELECT and WITH are allowed", sql);
    return out;
}

} // namespace workcenter
