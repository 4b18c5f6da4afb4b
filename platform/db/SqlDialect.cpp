/*
 * Rewrites SQL written in MS SQL form for PostgreSQL or SQLite. Tokenize cuts the text into
 * contiguous tokens whose texts, joined, give back the input unchanged; TAdapter pairs the
 * parentheses once, then Emit walks the tokens and rewrites CONVERT and CAST types, ISNULL,
 * bracketed names, N'' strings, :name parameters and db..table or db.dbo.table prefixes, recursing
 * into argument ranges. Parameters are numbered by first appearance, matched without regard to
 * case, and their names are returned with the text. ParameterNames, QuotedStr and DatabasePrefixes
 * are smaller helpers built on the same tokenizer.
 */
#include "platform/db/SqlDialect.h"

#include <cctype>

namespace db::sql {

namespace {

// @ and # start words so that @var and #temp stay single words; bytes from 0x80 up count too, so
// multi-byte UTF-8 names are not split.
bool IsWordStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c == '@' || c == '#' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
    return IsWordStart(c) || std::isdigit(c) || c == '$';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Only ASCII letters are raised.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return false;
    return true;
}

// Length of a quoted run starting at s[0] == open, ending at close; a doubled close stands for
// itself. 0 when the text ends first.
size_t QuotedLength(std::string_view s, char close) {
    // For 'it''s' the doubled quote at index 3 is skipped and the result is 7, the whole run.
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] != close) continue;
        if (i + 1 < s.size() && s[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return 0;
}

} // namespace

// Each token's text is a view into sql, so sql must outlive the result. Comments come out as Space
// tokens, and an unclosed comment, string or name swallows the rest of the text as one
// Unterminated token.
std::vector<TSqlToken> Tokenize(std::string_view sql) {
    std::vector<TSqlToken> out;
    size_t i = 0;
    const size_t n = sql.size();
    auto push = [&](TSqlTokenKind kind, size_t len) {
        out.push_back({kind, sql.substr(i, len)});
        i += len;
    };
    while (i < n) {
        const unsigned char c = (unsigned char)sql[i];
        const std::string_view rest = sql.substr(i);
        if (std::isspace(c)) {
            size_t j = i;
            while (j < n && std::isspace((unsigned char)sql[j]))
                ++j;
            push(TSqlTokenKind::Space, j - i);
        } else if (rest.starts_with("--")) {
            const size_t eol = rest.find('\n');
            push(TSqlTokenKind::Space, eol == std::string_view::npos ? rest.size() : eol);
        } else if (rest.starts_with("/*")) {
            const size_t end = rest.find("*/", 2);
            if (end == std::string_view::npos)
                push(TSqlTokenKind::Unterminated, rest.size());
            else
                push(TSqlTokenKind::Space, end + 2);
        } else if (c == '\'' || ((c == 'N' || c == 'n') && rest.size() > 1 && rest[1] == '\'')) {
            const size_t start = c == '\'' ? 0 : 1;
            const size_t len = QuotedLength(rest.substr(start), '\'');
            if (len == 0)
                push(TSqlTokenKind::Unterminated, rest.size());
            else
                push(TSqlTokenKind::String, start + len);
        } else if (c == '[' || c == '"') {
            const size_t len = QuotedLength(rest, c == '[' ? ']' : '"');
            if (len == 0)
                push(TSqlTokenKind::Unterminated, rest.size());
            else
                push(TSqlTokenKind::QuotedName, len);
        } else if (IsWordStart(c)) {
            size_t j = i + 1;
            while (j < n && IsWordChar((unsigned char)sql[j]))
                ++j;
            push(TSqlTokenKind::Word, j - i);
        } else if (IsDigit(char(c)) || (c == '.' && rest.size() > 1 && IsDigit(rest[1]))) {
            size_t j = i;
            while (j < n && IsDigit(sql[j]))
                ++j;
            if (j < n && sql[j] == '.') {
                ++j;
                while (j < n && IsDigit(sql[j]))
                    ++j;
            }
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                size_t k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
                if (k < n && IsDigit(sql[k])) {
                    while (k < n && IsDigit(sql[k]))
                        ++k;
                    j = k;
                }
            }
            push(TSqlTokenKind::Number, j - i);
        } else if (c == ':' && rest.size() > 1 && rest[1] == ':') {
            push(TSqlTokenKind::Symbol, 2);
        } else if (c == ':' && rest.size() > 1 && IsWordStart((unsigned char)rest[1])) {
            size_t j = i + 2;
            while (j < n && IsWordChar((unsigned char)sql[j]))
                ++j;
            push(TSqlTokenKind::Parameter, j - i);
        } else if (rest.starts_with("<>") || rest.starts_with("<=") || rest.starts_with(">=") ||
                   rest.starts_with("!=") || rest.starts_with("||")) {
            push(TSqlTokenKind::Symbol, 2);
        } else {
            push(TSqlTokenKind::Symbol, 1);
        }
    }
    return out;
}

namespace {

bool IsSymbol(const TSqlToken& t, char c) {
    return t.Kind == TSqlTokenKind::Symbol && t.Text.size() == 1 && t.Text[0] == c;
}
bool IsName(const TSqlToken& t) {
    return t.Kind == TSqlTokenKind::Word || t.Kind == TSqlTokenKind::QuotedName;
}

// ASCII letters, digits and underscore only, not starting with a digit.
bool IsPlainIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum((unsigned char)c) || c == '_')) return false;
    return true;
}

// The name inside [..] or "..", quotes undoubled.
std::string Unquote(std::string_view quoted) {
    // For [a]]b] the doubled bracket is copied once and the result is a]b.
    const char close = quoted[0] == '[' ? ']' : '"';
    std::string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        out += quoted[i];
        if (quoted[i] == close) ++i;
    }
    return out;
}

std::string NameOf(const TSqlToken& t) {
    return t.Kind == TSqlTokenKind::QuotedName ? Unquote(t.Text) : std::string(t.Text);
}

// Nesting beyond this is passed on unrewritten rather than recursed into.
constexpr int kMaxDepth = 200;

class TAdapter {
public:
    // Unmatched '(' keep -1 and stray ')' are ignored: in "f(a(b)" only the inner pair is matched.
    TAdapter(std::string_view sql, TSqlEngine engine) : FEngine(engine), FTok(Tokenize(sql)) {
        FMatch.assign(FTok.size(), -1);
        std::vector<size_t> open;
        for (size_t i = 0; i < FTok.size(); ++i) {
            if (IsSymbol(FTok[i], '('))
                open.push_back(i);
            else if (IsSymbol(FTok[i], ')') && !open.empty()) {
                FMatch[open.back()] = long(i);
                open.pop_back();
            }
        }
    }

    TAdaptedSql Run() {
        TAdaptedSql out;
        // Reserves the input's span plus a little, since rewriting mostly keeps the size.
        out.Text.reserve(FTok.empty() ? 0
                                      : size_t(FTok.back().Text.data() + FTok.back().Text.size() -
                                               FTok.front().Text.data()) +
                                            16);
        Emit(0, FTok.size(), 0, out.Text);
        out.Params = std::move(FParams);
        return out;
    }

private:
    // Index of the next token that is not blank, at or after i (e when none before e).
    size_t NextSig(size_t i, size_t e) const {
        while (i < e && FTok[i].Kind == TSqlTokenKind::Space)
            ++i;
        return i;
    }

    // Top-level pieces between an opening parenthesis at `open` and its match, split at commas.
    std::vector<std::pair<size_t, size_t>> Args(size_t open, size_t close) const {
        std::vector<std::pair<size_t, size_t>> args;
        size_t start = open + 1;
        for (size_t i = open + 1; i < close; ++i) {
            // Nested parentheses are jumped over whole, so "(a, f(b,c), d)" gives three ranges;
            // "()" gives one empty range.
            if (IsSymbol(FTok[i], '(') && FMatch[i] >= 0) {
                i = size_t(FMatch[i]);
            } else if (IsSymbol(FTok[i], ',')) {
                args.emplace_back(start, i);
                start = i + 1;
            }
        }
        args.emplace_back(start, close);
        return args;
    }

    // The range holds exactly one token of the kind (blanks aside).
    bool IsSingle(std::pair<size_t, size_t> range, TSqlTokenKind kind) const {
        const size_t f = NextSig(range.first, range.second);
        return f < range.second && FTok[f].Kind == kind &&
               NextSig(f + 1, range.second) == range.second;
    }

    std::string Trimmed(std::string s) const {
        const size_t first = s.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return {};
        const size_t last = s.find_last_not_of(" \t\r\n");
        return s.substr(first, last - first + 1);
    }

    // A type named in CONVERT or CAST, as the engine knows it.
    // The rest of the type (its size) goes through Emit like any text, so that nothing in it
    // (a parameter) escapes the rewriting.
    std::string EmitText(size_t b, size_t e, int depth) {
        std::string s;
        Emit(b, e, depth, s);
        return Trimmed(std::move(s));
    }

    // Maps only a leading word; anything else is emitted as is. The tail is emitted through Emit,
    // so a parameter in it is numbered. For PostgreSQL, DATETIME becomes TIMESTAMP and
    // NUMERIC(18,4) stays; for SQLite, NUMERIC(18,4) becomes REAL(18,4). Unlisted types keep their
    // own spelling.
    std::string MapType(size_t b, size_t e, int depth) {
        b = NextSig(b, e);
        if (b >= e || FTok[b].Kind != TSqlTokenKind::Word) return EmitText(b, e, depth);
        const std::string name = Upper(FTok[b].Text);
        std::string tail = EmitText(b + 1, e, depth); // "(14)", "(18,4)", "(MAX)"
        // NVARCHAR(MAX) therefore becomes plain VARCHAR on PostgreSQL.
        if (SameWord(Trimmed(tail), "(MAX)")) tail.clear();
        auto with = [&](const char* base) { return std::string(base) + tail; };
        if (FEngine == TSqlEngine::PostgreSQL) {
            if (name == "DATETIME" || name == "SMALLDATETIME" || name == "DATETIME2")
                return with("TIMESTAMP");
            if (name == "NVARCHAR") return with("VARCHAR");
            if (name == "NCHAR") return with("CHAR");
            if (name == "NTEXT") return with("TEXT");
            if (name == "TINYINT") return with("SMALLINT");
            if (name == "BIT") return with("BOOLEAN");
            if (name == "MONEY") return with("NUMERIC(19,4)");
            if (name == "IMAGE" || name == "VARBINARY") return with("BYTEA");
            return std::string(FTok[b].Text) + tail;
        }
        // SQLite takes the type's affinity; date texts must stay texts.
        if (name == "DATETIME" || name == "SMALLDATETIME" || name == "DATETIME2" ||
            name == "DATE" || name == "TIME")
            return with("TEXT");
        if (name == "BIT" || name == "TINYINT") return with("INTEGER");
        if (name == "MONEY" || name == "DECIMAL" || name == "NUMERIC") return with("REAL");
        return std::string(FTok[b].Text) + tail;
    }

    // CAST(x AS type): the position of the top-level AS, or 0.
    size_t FindAs(size_t open, size_t close) const {
        // Keeps the last AS found outside nested parentheses, so an AS inside a subquery is
        // ignored.
        size_t as = 0;
        for (size_t i = open + 1; i < close; ++i) {
            if (IsSymbol(FTok[i], '(') && FMatch[i] >= 0)
                i = size_t(FMatch[i]);
            else if (FTok[i].Kind == TSqlTokenKind::Word && SameWord(FTok[i].Text, "AS"))
                as = i;
        }
        return as;
    }

    // Copies tokens b up to e into out, jumping i past any range it rewrites itself; depth counts
    // nested rewrites.
    void Emit(size_t b, size_t e, int depth, std::string& out) {
        for (size_t i = b; i < e; ++i) {
            const TSqlToken& t = FTok[i];
            // Parameters are still numbered here so that FParams stays consistent with the text.
            if (depth > kMaxDepth) {
                // Too deep to rewrite; parameters still get their numbers.
                if (t.Kind == TSqlTokenKind::Parameter) {
                    out += FEngine == TSqlEngine::SQLite ? '?' : '$';
                    out += std::to_string(ParamNumber(t.Text.substr(1)));
                } else {
                    out += t.Text;
                }
                continue;
            }
            switch (t.Kind) {
            case TSqlTokenKind::Word: {
                const size_t p = NextSig(i + 1, e);
                // A call is a word followed, blanks aside, by a matched '(' whose ')' lies inside
                // the range, so a rewrite never runs past e.
                const bool call =
                    p < e && IsSymbol(FTok[p], '(') && FMatch[p] >= 0 && size_t(FMatch[p]) < e;
                // CONVERT(DATETIME, :d, 120) becomes CAST($1 AS TIMESTAMP) on PostgreSQL: the
                // style is dropped, and the expression is emitted before the type, so its
                // parameters get their numbers first.
                if (call && SameWord(t.Text, "CONVERT")) {
                    const size_t close = size_t(FMatch[p]);
                    const auto args = Args(p, close);
                    // A style (a number) only matters to MS SQL's date texts; anything else
                    // there is left for the engine to refuse.
                    const bool style = args.size() == 3 && IsSingle(args[2], TSqlTokenKind::Number);
                    if (args.size() == 2 || style) {
                        out += "CAST(";
                        Emit(args[1].first, args[1].second, depth + 1, out);
                        out += " AS " + MapType(args[0].first, args[0].second, depth + 1) + ")";
                        i = close;
                        continue;
                    }
                }
                // The word CAST keeps its case as written; without a top-level AS it falls through
                // and is copied like any word.
                if (call && SameWord(t.Text, "CAST")) {
                    const size_t close = size_t(FMatch[p]);
                    if (const size_t as = FindAs(p, close)) {
                        out += t.Text;
                        out += "(";
                        Emit(p + 1, as, depth + 1, out);
                        out += "AS " + MapType(as + 1, close, depth + 1) + ")";
                        i = close;
                        continue;
                    }
                }
                // Only the name is replaced; the parentheses and arguments go through the loop as
                // usual. On PostgreSQL the name stays, and the isnull function created in public
                // answers it.
                if (call && FEngine == TSqlEngine::SQLite && SameWord(t.Text, "ISNULL")) {
                    out += "IFNULL";
                    continue;
                }
                // <db>.dbo.<table>: the owner goes
                if (SameWord(t.Text, "dbo") && i >= 2 && i + 2 < e && IsSymbol(FTok[i - 1], '.') &&
                    IsName(FTok[i - 2]) && IsSymbol(FTok[i + 1], '.') && IsName(FTok[i + 2])) {
                    ++i;
                    continue;
                }
                out += t.Text;
                break;
            }
            case TSqlTokenKind::QuotedName:
                // [Order Date] becomes "Order Date" with inner quotes doubled; a plain name loses
                // its brackets and is written unquoted.
                if (t.Text[0] == '[') {
                    const std::string name = Unquote(t.Text);
                    if (IsPlainIdentifier(name)) {
                        out += name;
                    } else {
                        out += '"';
                        for (char c : name) {
                            if (c == '"') out += '"';
                            out += c;
                        }
                        out += '"';
                    }
                } else {
                    out += t.Text;
                }
                break;
            case TSqlTokenKind::String:
                // SQLite gets N'x' as 'x'; other engines receive the string unchanged.
                if (FEngine == TSqlEngine::SQLite && t.Text[0] != '\'')
                    out += t.Text.substr(1);
                else
                    out += t.Text;
                break;
            case TSqlTokenKind::Parameter:
                // :Code becomes $1 for PostgreSQL or ?1 for SQLite, and a later :code reuses the
                // same number.
                out += FEngine == TSqlEngine::SQLite ? '?' : '$';
                out += std::to_string(ParamNumber(t.Text.substr(1)));
                break;
            case TSqlTokenKind::Symbol:
                // <db>..<table>: one dot
                if (IsSymbol(t, '.') && i >= 1 && i + 2 < e && IsName(FTok[i - 1]) &&
                    IsSymbol(FTok[i + 1], '.') && IsName(FTok[i + 2])) {
                    out += '.';
                    ++i;
                    continue;
                }
                out += t.Text;
                break;
            // Spaces, comments, numbers and unterminated runs are copied as they are.
            default:
                out += t.Text;
                break;
            }
        }
    }

    // Numbers start at 1; a name seen before, in any case, gets its earlier number back.
    size_t ParamNumber(std::string_view name) {
        for (size_t k = 0; k < FParams.size(); ++k)
            if (SameWord(FParams[k], name)) return k + 1;
        FParams.emplace_back(name);
        return FParams.size();
    }

    TSqlEngine FEngine;
    std::vector<TSqlToken> FTok;
    std::vector<long> FMatch; // index of the matching ')' for each '(' (-1 otherwise)
    std::vector<std::string> FParams;
};

} // namespace

TAdaptedSql AdaptSql(std::string_view sql, TSqlEngine engine) {
    return TAdapter(sql, engine).Run();
}

// Names without the colon, each once in the spelling first met, in the order of the text.
std::vector<std::string> ParameterNames(std::string_view sql) {
    std::vector<std::string> names;
    for (const TSqlToken& t : Tokenize(sql)) {
        if (t.Kind != TSqlTokenKind::Parameter) continue;
        const std::string_view name = t.Text.substr(1);
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || SameWord(n, name);
        if (!seen) names.emplace_back(name);
    }
    return names;
}

// O'Brien becomes 'O''Brien'.
std::string QuotedStr(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// Finds name..name with no blanks between the tokens: in "FROM acc..items JOIN [Stock]..x" the
// result is acc and Stock. A pair preceded by a dot is skipped, and db.dbo.table is not matched.
std::vector<std::string> DatabasePrefixes(std::string_view sql) {
    const std::vector<TSqlToken> tok = Tokenize(sql);
    std::vector<std::string> names;
    for (size_t i = 0; i + 3 < tok.size(); ++i) {
        if (!IsName(tok[i]) || !IsSymbol(tok[i + 1], '.') || !IsSymbol(tok[i + 2], '.') ||
            !IsName(tok[i + 3]))
            continue;
        if (i > 0 && IsSymbol(tok[i - 1], '.')) continue;
        // Bracketed or quoted names are unquoted; duplicates are dropped without regard to case.
        std::string name = NameOf(tok[i]);
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || SameWord(n, name);
        if (!seen) names.push_back(std::move(name));
    }
    return names;
}

} // namespace db::sql
