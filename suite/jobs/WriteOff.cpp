/*
 * Carries out the bad-debt write-off job and its later confirmation against a company database.
 * WriteOff checks the run parameters into a TJob through ReadJob, then repeats WriteOnce until it
 * succeeds or gives up. WriteOnce, in one write-locked transaction, re-reads the chosen
 * receivables from ACRTA and ACRTI, keeps those still open, and inserts a pending ACRTN header
 * with one ACRTO line per kept document; a log file may follow the commit. ConfirmWriteOff later
 * marks such a header confirmed and adds each line's amounts to its receivable's collected
 * columns. The last functions read the server profile for the connection string, log folder and
 * test delay, and map a company id to its database.
 */
#include "suite/jobs/WriteOff.h"

#include "platform/db/ADODB.h"
#include "platform/win/IniFiles.h"
#include "platform/win/Paths.h"
#include "services/OrvaneINI.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace jobs {

using ole::Variant;

namespace {

// An open balance this small is settled (amounts are kept as floats).
constexpr double kSettled = 0.005;
// Attempts of one transaction that lost a race for a document number or a lock.
constexpr int kAttempts = 5;
// ACRTO's line number TO003 has four digits.
constexpr size_t kMaxLines = 9999;

// Names the variant's type, only for the error messages.
std::string Kind(const Variant& v) {
    return ole::VarTypeAsText(v.VarType());
}

// Option value i of the job (values are 1-based, as the form builds them).
const Variant& Value(const Variant& values, int i) {
    // Throws instead of reading outside the array; the message gives the actual bounds, e.g.
    // "option value 9 is missing (the values run 1..8)".
    if (i < ole::VarArrayLowBound(values, 1) || i > ole::VarArrayHighBound(values, 1))
        throw EWriteOff("option value " + std::to_string(i) + " is missing (the values run " +
                        std::to_string(ole::VarArrayLowBound(values, 1)) + ".." +
                        std::to_string(ole::VarArrayHighBound(values, 1)) + ")");
    const Variant& v = values[i];
    // A by-reference element is dereferenced, so callers always get the value itself.
    return v.IsByRef() ? v.Deref() : v;
}

// Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx): two
// three-byte characters are 6 bytes but count 2, so the limits below are in characters.
size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A text value; empty and Null read as "" unless required.
std::string TextValue(const Variant& values, int i, const char* what, bool required,
                      size_t maxChars) {
    const Variant& v = Value(values, i);
    std::string s;
    // Only a string is taken (trimmed); Empty and Null become "", and any other variant type is
    // refused rather than converted.
    if (v.IsString())
        s = rtl::Trim(v.AsString());
    else if (!v.IsEmpty() && !v.IsNull())
        throw EWriteOff("option value " + std::to_string(i) + " (" + what +
                        ") must be a text, not " + Kind(v));
    if (required && s.empty())
        throw EWriteOff("option value " + std::to_string(i) + " (" + what + ") is empty");
    // The limit is checked after trimming, so surrounding spaces do not count.
    if (Utf8Length(s) > maxChars)
        throw EWriteOff("option value " + std::to_string(i) + " (" + what + ") '" + s +
                        "' is longer than " + std::to_string(maxChars) + " characters");
    return s;
}

bool IsDate8(const std::string& s) {
    // All eight characters are digits before stoi runs, so stoi cannot throw here; a month 13 or a
    // day 30 of February then fails IsValidDate.
    if (s.size() != 8) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return rtl::IsValidDate(std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)),
                            std::stoi(s.substr(6, 2)));
}

// Company database names are pasted into statements: letters, digits and "_" only.
std::string CheckDatabaseName(const std::string& name) {
    // The name cannot be a statement parameter because it is part of "<db>..<table>", so only up
    // to 30 letters, digits and "_" are let through.
    if (name.empty() || name.size() > 30)
        throw EWriteOff("company database name '" + name + "' is empty or too long");
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            throw EWriteOff("company database name '" + name + "' holds the character '" +
                            std::string(1, c) + "'");
    return name;
}

std::string Str(const Variant& v) {
    // Empty and Null read as "", so missing database values never throw.
    return v.IsEmpty() || v.IsNull() ? std::string() : ole::VarToStr(v);
}

double Num(const Variant& v) {
    // Empty and Null read as 0.0, so a missing amount adds nothing.
    return v.IsEmpty() || v.IsNull() ? 0.0 : v.AsDouble();
}

std::string Money(double v) {
    return rtl::Format("%.2f", v);
}

std::string Today(const std::string& given) {
    // An empty given date means today as yyyymmdd; TWriteOffSettings::Today can fix it for tests.
    return given.empty() ? rtl::FormatDateTime("yyyymmdd", rtl::Now()) : given;
}

std::string Stamp() {
    // Includes milliseconds (zzz), 17 digits in all; it is written to CREATE_DATE.
    return rtl::FormatDateTime("yyyymmddhhnnsszzz", rtl::Now());
}

// A document chosen by the form: its key is the type padded to 4 and the number padded to 11.
struct TChoice {
    // Type and Number are cut from Key by ReadJob; Reason comes from option value 7, matched on
    // the same right-trimmed key.
    std::string Key, Type, Number, Reason;
};

// The run as ReadJob checked it; Choices keeps the form's order, with no type and number twice.
struct TJob {
    std::string JobNo, Company, User, CompanyDb;
    std::string Customer, Department, Salesperson, Currency, Date, DocType;
    bool Log = false;
    std::vector<TChoice> Choices;
};

// Reads the run parameters by position: 0 job number, 1 company id, 2 user, 3 option values, 4
// company database; elements 5 and 6 are not read here.
TJob ReadJob(const Variant& params) {
    if (!ole::VarIsArray(params) || ole::VarArrayLength(params) != 7)
        throw EWriteOff("the run parameters must be an array of 7 elements, not " +
                        (ole::VarIsArray(params)
                             ? std::to_string(ole::VarArrayLength(params)) + " elements"
                             : Kind(params)));
    const int lo = ole::VarArrayLowBound(params, 1);
    // Indexes from the array's own lower bound, so 0-based and 1-based arrays read alike, and
    // dereferences by-reference elements.
    auto p = [&](int i) -> const Variant& {
        const Variant& v = params[lo + i];
        return v.IsByRef() ? v.Deref() : v;
    };
    TJob j;
    j.JobNo = rtl::Trim(Str(p(0)));
    // It names the log document's file too: letters, digits, "-" and "_" only.
    const bool plain = std::all_of(j.JobNo.begin(), j.JobNo.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    if (j.JobNo.empty() || j.JobNo.size() > 20 || !plain)
        throw EWriteOff("the job number '" + j.JobNo +
                        "' is empty, longer than 20 characters or not letters and digits");
    j.Company = rtl::Trim(Str(p(1)));
    j.User = rtl::Trim(Str(p(2)));
    if (Utf8Length(j.User) > 20)
        throw EWriteOff("the user id '" + j.User + "' is longer than 20 characters");
    j.CompanyDb = CheckDatabaseName(rtl::Trim(Str(p(4))));
    const Variant& values = p(3);
    if (!ole::VarIsArray(values))
        throw EWriteOff("the option values must be an array, not " + Kind(values));
    // Limits per option value: 10 characters for customer, department and salesperson, 6 for
    // currency, 8 for the date, 4 for the document type, 1 for the log flag.
    j.Customer = TextValue(values, 1, "customer", true, 10);
    j.Department = TextValue(values, 2, "department", false, 10);
    j.Salesperson = TextValue(values, 3, "salesperson", false, 10);
    j.Currency = TextValue(values, 4, "currency", false, 6);
    j.Date = TextValue(values, 5, "bad-debt date", true, 8);
    if (!IsDate8(j.Date))
        throw EWriteOff("option value 5 (bad-debt date) '" + j.Date + "' is not a date YYYYMMDD");
    j.DocType = TextValue(values, 6, "write-off document type", true, 4);
    // Upper-cased first, so "y" counts as Y; an empty value means no log.
    const std::string log = rtl::UpperCase(TextValue(values, 9, "log document", false, 1));
    if (log != "" && log != "Y" && log != "N")
        throw EWriteOff("option value 9 (log document) must be Y or N, not '" + log + "'");
    j.Log = log == "Y";

    // Value 7: the reasons, [key, reason] per document.
    std::map<std::string, std::string> reasons;
    // Reasons are optional: Empty or Null leaves every Reason empty.
    const Variant& pairs = Value(values, 7);
    if (!pairs.IsEmpty() && !pairs.IsNull()) {
        if (!ole::VarIsArray(pairs))
            throw EWriteOff("option value 7 (reasons) must be an array, not " + Kind(pairs));
        for (int i = ole::VarArrayLowBound(pairs, 1); i <= ole::VarArrayHighBound(pairs, 1); ++i) {
            const Variant& pair = pairs[i];
            if (!ole::VarIsArray(pair) || ole::VarArrayLength(pair) != 2 ||
                !pair[ole::VarArrayLowBound(pair, 1)].IsString())
                throw EWriteOff("option value 7 (reasons), element " + std::to_string(i) +
                                ": must be an array [document key, reason]");
            const int plo = ole::VarArrayLowBound(pair, 1);
            const Variant& reason = pair[plo + 1];
            if (!reason.IsString() && !reason.IsEmpty() && !reason.IsNull())
                throw EWriteOff("option value 7 (reasons), element " + std::to_string(i) +
                                ": the reason must be a text, not " + Kind(reason));
            const std::string text = rtl::Trim(Str(reason));
            if (Utf8Length(text) > 60)
                throw EWriteOff("option value 7 (reasons), element " + std::to_string(i) +
                                ": the reason is longer than 60 characters");
            // The key is only right-trimmed, like the document keys below, so the two match; a
            // later pair with the same key replaces the earlier reason.
            reasons[rtl::TrimRight(pair[plo].AsString())] = text;
        }
    }
    // Value 8: the chosen documents.
    const Variant& keys = Value(values, 8);
    if (!keys.IsEmpty() && !keys.IsNull() && !ole::VarIsArray(keys))
        throw EWriteOff("option value 8 (documents) must be an array, not " + Kind(keys));
    std::set<std::string> seen;
    if (ole::VarIsArray(keys))
        for (int i = ole::VarArrayLowBound(keys, 1); i <= ole::VarArrayHighBound(keys, 1); ++i) {
            const Variant& k = keys[i];
            if (!k.IsString())
                throw EWriteOff("option value 8 (documents), element " + std::to_string(i) +
                                ": a document key must be a text, not " + Kind(k));
            TChoice c;
            c.Key = rtl::TrimRight(k.AsString());
            // The key splits after four characters: "AB  12345" gives type "AB" and number
            // "12345", both trimmed.
            c.Type = rtl::Trim(c.Key.substr(0, std::min<size_t>(4, c.Key.size())));
            c.Number = c.Key.size() > 4 ? rtl::Trim(c.Key.substr(4)) : "";
            // A key of four characters or fewer has no number and is refused, as is a number
            // longer than 11 characters.
            if (c.Type.empty() || c.Number.empty() || c.Number.size() > 11)
                throw EWriteOff("option value 8 (documents), element " + std::to_string(i) + ": '" +
                                c.Key + "' is not a document key (type, number)");
            // A repeated type and number is dropped without an error; the first occurrence keeps
            // its place and its reason.
            if (!seen.insert(c.Type + "-" + c.Number).second) continue;
            if (auto r = reasons.find(c.Key); r != reasons.end()) c.Reason = r->second;
            j.Choices.push_back(std::move(c));
        }
    // Checked after duplicates are dropped; Empty, Null or an empty array all end here.
    if (j.Choices.empty())
        throw EWriteOff("no documents were chosen for the write-off of customer " + j.Customer +
                        " (option value 8 is empty)");
    // Line numbers are written with %04zu from 1, so at most 9999 lines fit.
    if (j.Choices.size() > kMaxLines)
        throw EWriteOff(std::to_string(j.Choices.size()) +
                        " documents were chosen; one write-off document holds at most " +
                        std::to_string(kMaxLines) + " (its line numbers have four digits)");
    return j;
}

// A receivable as the write-off sees it now.
struct TDocument {
    // Filled by ReadDocument; Balance and LocalBalance are the open amounts in document and local
    // currency as SelectDocuments computes them.
    char Table = 0; // 'A' ACRTA, 'I' ACRTI
    std::string Customer, Date, Currency, Salesperson, Department, Confirmed, Kind, Status;
    double Rate = 0, Balance = 0, LocalBalance = 0;
};

// The aliases SelectDocuments gives both tables' columns, in the order ReadDocument reads them by
// index: 0 type, 1 number, then 2 to 12.
const char* const kDocFields = "TYP,NUM,CUST,DDATE,CURR,SALES,DEPT,CONF,KIND,STAT,RATE,BAL,LBAL";

// The receivables of one table ('A' ACRTA, 'I' ACRTI) that where (in that table's columns)
// selects, as TDocument rows.
Variant SelectDocuments(db::TADOConnection& conn, const std::string& cdb, char table,
                        const std::string& where, const db::TSqlParams& p) {
    // The rate is TA058 unless that is 0, then TA010; BAL is TA029+TA030-TA031 and LBAL
    // TA041+TA042+TA059-TA098, the sums ConfirmWriteOff later reduces by raising TA031 and TA098.
    if (table == 'A')
        return conn.SelectRows(
            "SELECT TA001 AS TYP, TA002 AS NUM, TA004 AS CUST, TA003 AS DDATE, TA009 AS CURR, "
            "TA005 AS SALES, TA070 AS DEPT, TA025 AS CONF, TA079 AS KIND, TA100 AS STAT, (CASE "
            "TA058 WHEN 0 THEN TA010 ELSE TA058 END) AS RATE, (TA029+TA030-TA031) AS BAL, "
            "(TA041+TA042+TA059-TA098) AS LBAL FROM " +
                cdb + "..ACRTA WHERE " + where,
            kDocFields, p);
    // ACRTI's counterparts: rate TI026, or TI008 when that is 0; BAL TI015-TI017 and LBAL
    // TI016+TI032-TI018, reduced through TI017 and TI018.
    return conn.SelectRows(
        "SELECT TI001 AS TYP, TI002 AS NUM, TI004 AS CUST, TI003 AS DDATE, TI007 AS CURR, TI005 "
        "AS SALES, TI006 AS DEPT, TI013 AS CONF, TI031 AS KIND, TI029 AS STAT, (CASE TI026 WHEN "
        "0 THEN TI008 ELSE TI026 END) AS RATE, (TI015-TI017) AS BAL, (TI016+TI032-TI018) AS LBAL "
        "FROM " +
            cdb + "..ACRTI WHERE " + where,
        kDocFields, p);
}

// Reads by kDocFields' positions; type and number (0 and 1) are left to the caller, which uses
// them as the map key.
TDocument ReadDocument(const Variant& r, char table) {
    TDocument d;
    d.Table = table;
    d.Customer = Str(r[2]);
    d.Date = Str(r[3]);
    d.Currency = Str(r[4]);
    d.Salesperson = Str(r[5]);
    d.Department = Str(r[6]);
    d.Confirmed = Str(r[7]);
    d.Kind = Str(r[8]);
    d.Status = Str(r[9]);
    d.Rate = Num(r[10]);
    d.Balance = Num(r[11]);
    d.LocalBalance = Num(r[12]);
    return d;
}

// The chosen documents as they are now, by type and number (ACRTA's before ACRTI's): per
// table one statement for each type and 500 numbers, in place of one per document.
std::map<std::pair<std::string, std::string>, TDocument>
ChosenDocuments(db::TADOConnection& conn, const std::string& cdb,
                const std::vector<TChoice>& choices) {
    // Numbers are grouped by type and sent in IN lists of at most 500 parameters: 1200 numbers of
    // one type take 3 statements per table, 6 in all.
    constexpr size_t kPerStatement = 500;
    std::map<std::string, std::vector<std::string>> byType;
    for (const TChoice& c : choices)
        byType[c.Type].push_back(c.Number);
    std::map<std::pair<std::string, std::string>, TDocument> m;
    for (char table : {'A', 'I'})
        for (const auto& [type, numbers] : byType)
            for (size_t first = 0; first < numbers.size(); first += kPerStatement) {
                std::string in;
                db::TSqlParams p = {{"T", type}};
                for (size_t i = first; i < std::min(numbers.size(), first + kPerStatement); ++i) {
                    in += (i == first ? ":N" : ", :N") + std::to_string(i);
                    p.push_back({"N" + std::to_string(i), numbers[i]});
                }
                const Variant rows =
                    SelectDocuments(conn, cdb, table,
                                    table == 'A' ? "TA001 = :T AND TA002 IN (" + in + ")"
                                                 : "TI001 = :T AND TI002 IN (" + in + ")",
                                    p);
                for (int r = 0; r < ole::VarArrayLength(rows); ++r)
                    m.try_emplace({Str(rows[r][0]), Str(rows[r][1])}, ReadDocument(rows[r], table));
            }
    return m;
}

// Why a chosen document cannot be written off now, "" when it can: the rules of the list the
// form showed (an open, confirmed receivable of the customer within the conditions).
std::string WhyNotOpen(const TJob& j, const TDocument& d) {
    // Rules are checked in this order and the first that fails is the reason given; an empty
    // Currency, Department or Salesperson of the job accepts any.
    if (d.Customer != j.Customer) return "belongs to customer " + d.Customer;
    if (d.Confirmed != "Y") return "not confirmed";
    if (d.Kind != "1") return "not a receivable";
    // Status 3 counts as closed whatever the balance, and a zero or negative balance counts as
    // closed too.
    if (d.Status == "3" || d.Balance <= 0) return "no open balance";
    // Both dates are yyyymmdd texts, so text order is date order.
    if (d.Date > j.Date) return "dated " + d.Date + ", after the bad-debt date";
    if (!j.Currency.empty() && d.Currency != j.Currency) return "in currency " + d.Currency;
    if (!j.Department.empty() && d.Department != j.Department)
        return "of department " + d.Department;
    if (!j.Salesperson.empty() && d.Salesperson != j.Salesperson)
        return "of salesperson " + d.Salesperson;
    return "";
}

// The write-off document a job number made, [type, number, customer]; false when none.
bool FindByJob(db::TADOConnection& conn, const std::string& cdb, const std::string& jobNo,
               TWriteOffResult& r) {
    // TN006 holds the job number, so this finds the document an earlier run of the same job wrote;
    // only the first row is used.
    const Variant rows = conn.SelectRows("SELECT TN001, TN002, TN009, TN015, TN016 FROM " + cdb +
                                             "..ACRTN WHERE TN006 = :J",
                                         "TN001,TN002,TN009,TN015,TN016", {{"J", jobNo}});
    if (ole::VarArrayLength(rows) == 0) return false;
    r.DocType = Str(rows[0][0]);
    r.DocNo = Str(rows[0][1]);
    r.Customer = Str(rows[0][2]);
    r.Amount = Num(rows[0][3]);
    r.LocalAmount = Num(rows[0][4]);
    // The line count is the number of ACRTO rows of the document found.
    r.Lines = ole::VarArrayLength(
        conn.SelectRows("SELECT TO003 FROM " + cdb + "..ACRTO WHERE TO001 = :T AND TO002 = :N", "",
                        {{"T", r.DocType}, {"N", r.DocNo}}));
    return true;
}

void RefusePending(db::TADOConnection& conn, const std::string& cdb, const std::string& customer) {
    // Any ACRTN row of the customer with TN004 '1' and TN019 'N' counts as a pending write-off and
    // blocks a new one.
    const Variant rows = conn.SelectRows("SELECT TN001, TN002 FROM " + cdb +
                                             "..ACRTN WHERE TN019 = 'N' AND TN004 = '1' AND "
                                             "TN009 = :C",
                                         "TN001,TN002", {{"C", customer}});
    if (ole::VarArrayLength(rows) > 0)
        throw EWriteOff("customer " + customer + " has a pending write-off " + Str(rows[0][0]) +
                        "-" + Str(rows[0][1]) +
                        " that is not confirmed yet; confirm it before the next write-off");
}

// Begins a transaction that holds the company database's write lock from its first statement
// (SQLite would otherwise fail one of two readers that both want to write).
void BeginWriting(db::TADOConnection& conn, const std::string& cdb) {
    conn.BeginTrans();
    // An UPDATE matching no row still makes the transaction a writer, so it holds the write lock
    // from its first statement on.
    conn.Execute("UPDATE " + cdb + "..ACRTN SET FLAG = FLAG WHERE 1 = 0");
}

void Rollback(db::TADOConnection& conn) {
    try {
        // Errors of the rollback itself are swallowed, so the exception the caller is handling is
        // the one that propagates.
        if (conn.InTransaction()) conn.RollbackTrans();
    } catch (...) {
    }
}

// The log document: a text file in the log folder, written once (the rename makes it whole).
void WriteLogDocument(db::TADOConnection& conn, const TJob& j, TWriteOffResult& r,
                      const std::string& logDir) {
    if (logDir.empty()) return;
    // ReadJob lets the job number hold only letters, digits, "-" and "_", so it can be part of the
    // file name.
    const std::string path = logDir + "WODB57_" + j.JobNo + ".log";
    r.LogFile = path;
    // An existing log document is left as it is, so a repeated run does not rewrite it; LogFile is
    // still reported.
    if (win::FileExists(path)) return;
    std::error_code ec;
    // A failure to create the folder is ignored here; it shows as a failed write below.
    std::filesystem::create_directories(logDir, ec);
    const Variant lines = conn.SelectRows(
        "SELECT TO003, TO004, TO005, TO006, TO007, TO008, TO009, TO010, TO011 FROM " + j.CompanyDb +
            "..ACRTO WHERE TO001 = :T AND TO002 = :N ORDER BY TO003",
        "TO003,TO004,TO005,TO006,TO007,TO008,TO009,TO010,TO011",
        {{"T", r.DocType}, {"N", r.DocNo}});
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << "WODB57 bad-debt write-off, job " << j.JobNo << "\n"
            << "company " << j.Company << " (" << j.CompanyDb << "), user " << j.User << "\n"
            << "document " << r.DocType << "-" << r.DocNo << ", customer " << r.Customer
            << ", bad-debt date " << j.Date << ", pending confirmation\n"
            << "line\ttable\ttype\tnumber\tcurrency\trate\tamount\tlocal amount\treason\n";
        for (int i = 0; i < ole::VarArrayLength(lines); ++i) {
            const Variant& l = lines[i];
            // TO004 'I' prints as ACRTI and anything else as ACRTA; the rate gets up to 7
            // significant digits, amounts two decimals.
            out << Str(l[0]) << "\t" << (Str(l[1]) == "I" ? "ACRTI" : "ACRTA") << "\t" << Str(l[2])
                << "\t" << Str(l[3]) << "\t" << Str(l[4]) << "\t" << rtl::Format("%.7g", Num(l[5]))
                << "\t" << Money(Num(l[6])) << "\t" << Money(Num(l[7])) << "\t" << Str(l[8])
                << "\n";
        }
        out << "total\t\t\t\t\t\t" << Money(r.Amount) << "\t" << Money(r.LocalAmount) << "\n";
        for (const std::string& s : r.Skipped)
            out << "skipped " << s << "\n";
        // The stream is checked before it closes at the end of the block; the rename then puts
        // only a complete file under the final name.
        if (!out) throw rtl::EInOutError("cannot write the log document " + tmp, errno);
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec)
        throw rtl::EInOutError("cannot write the log document " + path + ": " + ec.message(),
                               ec.value());
}

// One attempt: reads, numbers and writes the document; commits. False when the job number's
// document exists by now (r filled from it).
void WriteOnce(db::TADOConnection& conn, const TJob& j, const TWriteOffSettings& s,
               TWriteOffResult& r) {
    const std::string& cdb = j.CompanyDb;
    BeginWriting(conn, cdb);
    // The job's own document is looked for inside the lock, so two runs of one job cannot both
    // write one.
    if (FindByJob(conn, cdb, j.JobNo, r)) {
        r.AlreadyDone = true;
        conn.RollbackTrans();
        return;
    }
    RefusePending(conn, cdb, j.Customer);
    // The write-off document type must exist in CMSMQ.
    if (ole::VarArrayLength(conn.SelectRows("SELECT MQ001 FROM " + cdb + "..CMSMQ WHERE MQ001 = :T",
                                            "", {{"T", j.DocType}})) == 0)
        throw EWriteOff("the write-off document type '" + j.DocType +
                        "' (option value 6) is not a document type of " + cdb);

    struct TLine {
        const TChoice* Choice;
        TDocument Doc;
    };
    std::vector<TLine> lines;
    r.Skipped.clear();
    // Each choice is judged against the documents as they are now, within the transaction: missing
    // or closed ones go to Skipped with their reason, and the run is refused only when none is
    // left.
    const auto found = ChosenDocuments(conn, cdb, j.Choices);
    for (const TChoice& c : j.Choices) {
        const auto d = found.find({c.Type, c.Number});
        const std::string why = d == found.end() ? "not found" : WhyNotOpen(j, d->second);
        if (!why.empty())
            r.Skipped.push_back(c.Type + "-" + c.Number + ": " + why);
        else
            lines.push_back({&c, d->second});
    }
    if (lines.empty()) {
        std::string list;
        for (const std::string& sk : r.Skipped)
            list += (list.empty() ? "" : "; ") + sk;
        throw EWriteOff("none of the chosen documents of customer " + j.Customer +
                        " is open any more: " + list);
    }

    // The next number of the type: the document date and three digits.
    const std::string day = Today(s.Today);
    // A number is the day (8 digits) and a 3-digit counter: the highest number of the type for
    // that day plus one, so a last <day>007 gives <day>008, and none gives <day>001.
    const Variant last = conn.SelectRows("SELECT MAX(TN002) AS LASTNO FROM " + cdb +
                                             "..ACRTN WHERE TN001 = :T AND TN002 LIKE :D",
                                         "LASTNO", {{"T", j.DocType}, {"D", day + "___"}})[0][0];
    int next = 1;
    // Only an 11-character last number is used; a suffix that is not numeric reads as 0, giving 1.
    if (const std::string l = Str(last); l.size() == 11)
        next = rtl::StrToIntDef(l.substr(8), 0) + 1;
    // At most 999 documents of a type can be numbered per day.
    if (next > 999)
        throw EWriteOff("document type " + j.DocType + " has no number left for " + day);
    r.DocType = j.DocType;
    r.DocNo = day + rtl::Format("%03d", next);
    r.Customer = j.Customer;
    r.Lines = int(lines.size());
    // The header amounts are the sums of the kept lines' open balances.
    r.Amount = r.LocalAmount = 0;
    for (const TLine& l : lines) {
        r.Amount += l.Doc.Balance;
        r.LocalAmount += l.Doc.LocalBalance;
    }
    const std::string stamp = Stamp();
    // The header is written pending: TN004 '1', TN019 'N', empty confirmation date and user, FLAG
    // 1; TN006 keeps the job number that FindByJob looks for.
    conn.Execute("INSERT INTO " + cdb +
                     "..ACRTN (TN001, TN002, TN003, TN004, TN005, TN006, TN009, TN010, TN011, "
                     "TN012, TN015, TN016, TN019, TN020, TN021, CREATOR, CREATE_DATE, FLAG) "
                     "VALUES (:T, :N, :D, '1', :BD, :J, :C, :DEPT, :SALES, :CURR, :A, :L, 'N', '', "
                     "'', :U, :S, 1)",
                 {{"T", r.DocType},
                  {"N", r.DocNo},
                  {"D", day},
                  {"BD", j.Date},
                  {"J", j.JobNo},
                  {"C", j.Customer},
                  {"DEPT", j.Department},
                  {"SALES", j.Salesperson},
                  {"CURR", j.Currency},
                  {"A", r.Amount},
                  {"L", r.LocalAmount},
                  {"U", j.User},
                  {"S", stamp}});
    // The lines, a hundred rows to a statement.
    constexpr size_t kRowsPerInsert = 100;
    // Each INSERT carries at most 100 lines with 9 parameters each, named with the line's index:
    // 250 lines take statements of 100, 100 and 50 lines.
    for (size_t first = 0; first < lines.size(); first += kRowsPerInsert) {
        std::string sql = "INSERT INTO " + cdb +
                          "..ACRTO (TO001, TO002, TO003, TO004, TO005, TO006, TO007, TO008, TO009, "
                          "TO010, TO011) VALUES ";
        db::TSqlParams p = {{"T", r.DocType}, {"N", r.DocNo}};
        for (size_t i = first; i < std::min(lines.size(), first + kRowsPerInsert); ++i) {
            const TLine& l = lines[i];
            const std::string n = std::to_string(i);
            sql += std::string(i == first ? "" : ", ") + "(:T, :N, :LINE" + n + ", :TAB" + n +
                   ", :DT" + n + ", :DN" + n + ", :CURR" + n + ", :RATE" + n + ", :A" + n + ", :L" +
                   n + ", :WHY" + n + ")";
            // Line numbers run 0001 upward in the kept order; amounts are the open balances read
            // in this same transaction.
            p.insert(p.end(), {{"LINE" + n, rtl::Format("%04zu", i + 1)},
                               {"TAB" + n, std::string(1, l.Doc.Table)},
                               {"DT" + n, l.Choice->Type},
                               {"DN" + n, l.Choice->Number},
                               {"CURR" + n, l.Doc.Currency},
                               {"RATE" + n, l.Doc.Rate},
                               {"A" + n, l.Doc.Balance},
                               {"L" + n, l.Doc.LocalBalance},
                               {"WHY" + n, l.Choice->Reason}});
        }
        conn.Execute(sql, p);
    }
    // The test delay keeps the transaction open before the commit, so a concurrent run meets the
    // lock.
    if (s.TestDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.TestDelayMs));
    conn.CommitTrans();
}

} // namespace

// For AlreadyDone only the document is named; otherwise its customer, document count, amounts with
// two decimals and pending state. Skipped documents and the log file are appended in both cases.
std::string TWriteOffResult::Message() const {
    std::string m = AlreadyDone
                        ? "write-off " + DocType + "-" + DocNo +
                              " was written by this job before; nothing changed"
                        : "write-off " + DocType + "-" + DocNo + " for customer " + Customer +
                              ": " + std::to_string(Lines) + " document(s), " + Money(Amount) +
                              " (local " + Money(LocalAmount) + "), pending confirmation";
    if (!Skipped.empty()) {
        m += "; skipped (no longer open): ";
        for (size_t i = 0; i < Skipped.size(); ++i)
            m += (i ? "; " : "") + Skipped[i];
    }
    if (!LogFile.empty()) m += "; log " + LogFile;
    return m;
}

TWriteOffResult WriteOff(db::TADOConnection& conn, const Variant& params,
                         const TWriteOffSettings& settings) {
    // A by-reference parameter is dereferenced once, before ReadJob checks it.
    const Variant& p = params.IsByRef() ? params.Deref() : params;
    const TJob job = ReadJob(p);
    TWriteOffResult r;
    // EWriteOff is a refusal by the rules and is rethrown at once after the rollback; any other
    // exception is taken as a lost race and the attempt repeated, up to kAttempts attempts.
    for (int attempt = 1;; ++attempt) {
        try {
            WriteOnce(conn, job, settings, r);
            break;
        } catch (const EWriteOff&) {
            Rollback(conn);
            throw;
        } catch (const std::exception&) {
            // A race lost to another run: the same job (its document is there now), another
            // write-off of the customer (refused as pending), or a document number taken.
            Rollback(conn);
            if (attempt >= kAttempts) throw;
            TWriteOffResult done;
            // Before the next attempt: when the job's document exists now it is the result, and
            // when another write-off of the customer is pending now RefusePending throws
            // EWriteOff.
            if (FindByJob(conn, job.CompanyDb, job.JobNo, done)) {
                r = done;
                r.AlreadyDone = true;
                break;
            }
            RefusePending(conn, job.CompanyDb, job.Customer);
            // The wait grows with each attempt: 20, 40, 60 and 80 ms before attempts 2 to 5.
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
        }
    }
    // Written after the commit, and also when the job's document already existed, but only when
    // option value 9 was Y.
    if (job.Log) WriteLogDocument(conn, job, r, settings.LogDir);
    return r;
}

std::string TConfirmResult::Message() const {
    // Notes, such as lines whose receivable was not found or had less open, follow the count,
    // separated by "; ".
    std::string m = "write-off " + DocType + "-" + DocNo + " of customer " + Customer +
                    " confirmed: " + std::to_string(Lines) + " document(s) reduced";
    for (const std::string& n : Notes)
        m += "; " + n;
    return m;
}

TConfirmResult ConfirmWriteOff(db::TADOConnection& conn, const std::string& companyDb,
                               const std::string& docType, const std::string& docNo,
                               const std::string& user, const std::string& today) {
    // The name is checked before any statement uses it.
    const std::string cdb = CheckDatabaseName(rtl::Trim(companyDb));
    const std::string type = rtl::Trim(docType), no = rtl::Trim(docNo);
    const std::string name = type + "-" + no;
    if (Utf8Length(user) > 20)
        throw EWriteOff("the user id '" + user + "' is longer than 20 characters");
    TConfirmResult r;
    r.DocType = type;
    r.DocNo = no;
    try {
        BeginWriting(conn, cdb);
        const Variant head =
            conn.SelectRows("SELECT TN004, TN009, TN019, TN020, TN021 FROM " + cdb +
                                "..ACRTN WHERE TN001 = :T AND TN002 = :N",
                            "TN004,TN009,TN019,TN020,TN021", {{"T", type}, {"N", no}});
        // An unknown document, one of another kind (TN004 not '1') and one not pending all throw;
        // the catch below rolls back, so nothing changes.
        if (ole::VarArrayLength(head) == 0)
            throw EWriteOff("write-off document " + name + " not found in " + cdb);
        r.Customer = Str(head[0][1]);
        if (Str(head[0][0]) != "1")
            throw EWriteOff("document " + name + " is not a bad-debt write-off (TN004 '" +
                            Str(head[0][0]) + "')");
        if (Str(head[0][2]) != "N")
            throw EWriteOff("write-off " + name + " is not pending: confirmed on " +
                            Str(head[0][3]) + " by " + Str(head[0][4]) + "; nothing changed");
        // Claiming the header first: of two confirmations at once, the second finds it taken.
        if (conn.Execute("UPDATE " + cdb +
                             "..ACRTN SET TN019 = 'Y', TN020 = :D, TN021 = :U WHERE TN001 = :T "
                             "AND TN002 = :N AND TN019 = 'N'",
                         {{"D", Today(today)}, {"U", user}, {"T", type}, {"N", no}}) != 1)
            throw EWriteOff("write-off " + name + " was confirmed meanwhile; nothing changed");
        // The lines are read in line order; their TO005 and TO006 name the receivables, looked up
        // in both tables as WriteOnce does.
        const Variant lines =
            conn.SelectRows("SELECT TO003, TO004, TO005, TO006, TO009, TO010 FROM " + cdb +
                                "..ACRTO WHERE TO001 = :T AND TO002 = :N ORDER BY TO003",
                            "TO003,TO004,TO005,TO006,TO009,TO010", {{"T", type}, {"N", no}});
        std::vector<TChoice> written;
        for (int i = 0; i < ole::VarArrayLength(lines); ++i)
            written.push_back({"", Str(lines[i][2]), Str(lines[i][3]), ""});
        const auto docs = ChosenDocuments(conn, cdb, written);
        for (int i = 0; i < ole::VarArrayLength(lines); ++i) {
            const Variant& l = lines[i];
            const std::string dt = Str(l[2]), dn = Str(l[3]);
            const auto found = docs.find({dt, dn});
            // A line whose receivable is gone is noted and skipped; the confirmation still goes
            // through.
            if (found == docs.end()) {
                r.Notes.push_back("line " + Str(l[0]) + ": document " + dt + "-" + dn +
                                  " not found, nothing reduced");
                continue;
            }
            const TDocument& d = found->second;
            // Never more than is open: a document collected since is settled, not overpaid.
            const double amount = std::min(Num(l[4]), std::max(0.0, d.Balance));
            const double local = std::min(Num(l[5]), std::max(0.0, d.LocalBalance));
            // A shortfall under kSettled is not noted.
            if (amount + kSettled < Num(l[4]))
                r.Notes.push_back("line " + Str(l[0]) + ": " + dt + "-" + dn + " had only " +
                                  Money(amount) + " open of " + Money(Num(l[4])));
            const db::TSqlParams p = {{"A", amount}, {"L", local}, {"T", dt}, {"N", dn}};
            // Adds to the collected columns and sets status '3' when less than 0.005 stays open,
            // else '2'.
            if (d.Table == 'A')
                conn.Execute("UPDATE " + cdb +
                                 "..ACRTA SET TA031 = TA031 + :A, TA098 = TA098 + :L, TA100 = "
                                 "CASE WHEN TA029 + TA030 - TA031 - :A < 0.005 THEN '3' ELSE "
                                 "'2' END WHERE TA001 = :T AND TA002 = :N",
                             p);
            else
                conn.Execute("UPDATE " + cdb +
                                 "..ACRTI SET TI017 = TI017 + :A, TI018 = TI018 + :L, TI029 = "
                                 "CASE WHEN TI015 - TI017 - :A < 0.005 THEN '3' ELSE '2' END "
                                 "WHERE TI001 = :T AND TI002 = :N",
                             p);
            // Lines counts the reduced documents, not the lines read.
            ++r.Lines;
        }
        conn.CommitTrans();
    } catch (...) {
        // Any failure rolls back the header claim too, so a refused confirmation leaves the
        // document pending.
        Rollback(conn);
        throw;
    }
    return r;
}

std::string CompanyDatabaseOf(db::TADOConnection& conn, const std::string& companyId) {
    // KTRMB maps a company id (MB001) to its database name (MB003), returned trimmed.
    const Variant rows = conn.SelectRows("SELECT MB003 FROM KTRMB WHERE MB001 = :C", "MB003",
                                         {{"C", rtl::Trim(companyId)}});
    if (ole::VarArrayLength(rows) == 0)
        throw EWriteOff("company '" + companyId + "' is not a company of this installation");
    return rtl::Trim(Str(rows[0][0]));
}

std::string InstallationConnectionString() {
    TOrvaneIniS ini;
    // The server profile must exist on disk; when the reader named no problem, the message points
    // to ORVANE_REGISTRY.
    if (ini.IniFileName.empty() || !win::FileExists(ini.IniFileName))
        throw rtl::Exception(
            "no server profile (OrvaneS.ini) found: " +
            (ini.Problem.empty() ? std::string("is ORVANE_REGISTRY set?") : ini.Problem));
    const win::TIniFile f(ini.IniFileName);
    // MainConnectString is read directly from the profile file.
    std::string conn = f.ReadString("DBE Setting", "MainConnectString", "");
    if (conn.empty())
        throw rtl::Exception(ini.IniFileName + ": [DBE Setting] MainConnectString is empty");
    const std::string password = Str(ini.DBSettings.At({0, 2}));
    // Only for PostgreSQL is a non-empty password appended; one holding ';' or a quote is quoted,
    // with double quotes unless it holds one, otherwise with single quotes.
    if (rtl::UpperCase(Str(ini.DBSettings.At({0, 3}))) == "POSTGRESQL" && !password.empty()) {
        const bool plain = password.find_first_of(";\"'") == std::string::npos;
        const char quote = password.find('"') == std::string::npos ? '"' : '\'';
        conn += ";Password=" + (plain ? password : quote + password + quote);
    }
    return conn;
}

TWriteOffSettings SettingsFromInstallation() {
    TOrvaneIniS ini;
    TWriteOffSettings s;
    if (!ini.ServerPath.empty())
        s.LogDir = win::IncludeTrailingPathDelimiter(ini.ServerPath) + "Log/";
    if (!ini.IniFileName.empty()) {
        const win::TIniFile f(ini.IniFileName);
        // A negative TestDelayMs counts as 0.
        s.TestDelayMs = std::max(0, f.ReadInteger("WODB57", "TestDelayMs", 0));
    }
    return s;
}

} // namespace jobs
