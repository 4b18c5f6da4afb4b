// The work center's automation objects: the manager and its counter, validator and lookup
// service. Every object of one manager shares one connection to the system database, opened
// read-only on first use: nothing here writes.
#include "suite/workcenter/Catalogues.h"
#include "suite/workcenter/LookupWindows.h"
#include "suite/workcenter/WorkCenter.h"

#include "platform/db/ADODB.h"
#include "platform/db/SqlEngine.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/IniFiles.h"
#include "platform/win/Paths.h"
#include "services/AlertLog.h"
#include "services/LibStrs.h"
#include "services/OrvaneINI.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace workcenter {

using ole::ArgValue;
using ole::SetOutArg;
using ole::Variant;

namespace {

std::string Text(const Variant& v) {
    const Variant& d = v.Deref();
    if (d.IsEmpty() || d.IsNull()) return {};
    return ole::VarToStr(d);
}

// Element i of an argument array; '' when the array is shorter or the value is not an array.
Variant Elem(const Variant& arr, int i) {
    const Variant& a = arr.Deref();
    if (!ole::VarIsArray(a)) return i == 0 ? a : Variant();
    const int low = ole::VarArrayLowBound(a, 1);
    if (low + i > ole::VarArrayHighBound(a, 1)) return Variant();
    return a[low + i];
}

// Names that become part of a statement or a path: letters, digits and "_" only.
bool PlainName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

// The parameter array of a call as :P1, :P2 ... (texts; Null and Empty give ''); the names
// a catalogue uses and this array does not fill are ''.
db::TSqlParams Params(const Variant& params) {
    db::TSqlParams out;
    std::vector<std::string> values;
    const Variant& p = params.Deref();
    if (ole::VarIsArray(p)) {
        for (int i = ole::VarArrayLowBound(p, 1); i <= ole::VarArrayHighBound(p, 1); ++i)
            values.push_back(Text(p[i]));
    } else if (!p.IsEmpty() && !p.IsNull()) {
        values.push_back(Text(p));
    }
    values.resize(std::max<size_t>(values.size(), 9));
    for (size_t i = 0; i < values.size(); ++i)
        out.emplace_back("P" + std::to_string(i + 1), Variant(values[i]));
    return out;
}

bool ValidDay(const std::string& s) {
    if (s.size() != 8) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const int y = std::atoi(s.substr(0, 4).c_str()), m = std::atoi(s.substr(4, 2).c_str()),
              d = std::atoi(s.substr(6, 2).c_str());
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    return m != 2 || d < 29 || (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : ",") + n;
    return out;
}

void Log(const std::string& text) {
    WriteAlertLog("WorkCenter", text, "D");
}

// What every object of one manager shares.
class TContext {
public:
    explicit TContext(TWorkCenterConfig config) : Config(std::move(config)) {}
    const TWorkCenterConfig Config;

    db::TADOConnection& Conn() {
        if (!FConn) {
            auto c = std::make_unique<db::TADOConnection>(nullptr);
            c->SetLoginPrompt(false);
            std::string cs = Config.ConnectionString;
            if (cs.empty()) throw rtl::EOleError("Work center: no system database configured");
            // SQLite opens the file (and the company files it attaches) read-only.
            if (rtl::SameText(db::sql::ParseConnectionString(cs).Get("Provider"), "SQLite"))
                cs += ";Mode=Read";
            c->SetConnectionString(cs);
            c->Open();
            FConn = std::move(c);
        }
        return *FConn;
    }
    void Drop() { FConn.reset(); }
    bool Postgres() { return Conn().Dialect() == db::sql::TSqlEngine::PostgreSQL; }

    // Runs a statement; a failure closes the connection, so the next call starts afresh.
    Variant Select(const std::string& sql, std::string_view fields, const db::TSqlParams& p) {
        try {
            return Conn().SelectRows(sql, fields, p);
        } catch (...) {
            FConn.reset();
            throw;
        }
    }

    // The company database a call names: the one given, else the company's from KTRMB.
    std::string CompanyDB(const std::string& companyId, const std::string& given) {
        std::string db = rtl::Trim(given);
        if (db.empty() && !rtl::Trim(companyId).empty()) {
            const Variant r = Select("SELECT MB003 FROM KTRMB WHERE MB001 = :C", "MB003",
                                     {{"C", Variant(rtl::Trim(companyId))}});
            if (ole::VarArrayLength(r) > 0) db = rtl::Trim(Text(r[0][0]));
        }
        if (db.empty())
            throw rtl::EOleError("No company database given (company '" + companyId + "')");
        if (!PlainName(db)) throw rtl::EOleError("'" + db + "' is not a company database name");
        return db;
    }

    // "$$" of a catalogue's statement (written here, so a plain replacement serves).
    std::string Resolve(const std::string& sql, const std::string& companyDB) {
        if (sql.find("$$") == std::string::npos) return sql;
        if (!PlainName(companyDB))
            throw rtl::EOleError("'" + companyDB + "' is not a company database name");
        return ReplaceAll(sql, "$$", companyDB + "..", false);
    }

private:
    std::unique_ptr<db::TADOConnection> FConn;
};

using TContextPtr = std::shared_ptr<TContext>;

// ---------------------------------------------------------------------------------------------

class TCounter : public ole::TAutoObject {
public:
    explicit TCounter(TContextPtr ctx) : FCtx(std::move(ctx)) {
        Method("GetSysInfo", 1, [this](Args& a) { return GetSysInfo(Text(ArgValue(a, 0))); });
        Method("GetMessage", 2,
               [this](Args& a) { return GetMessage(Text(ArgValue(a, 0)), Text(ArgValue(a, 1))); });
        Method("GetCounter", -1, [this](Args& a) {
            if (a.size() < 2 || a.size() > 3)
                throw rtl::EOleError("GetCounter takes (name, params[, [company id, company "
                                     "database]]), not " +
                                     std::to_string(a.size()) + " arguments");
            return GetCounter(Text(ArgValue(a, 0)), ArgValue(a, 1),
                              a.size() > 2 ? ArgValue(a, 2) : Variant());
        });
    }

private:
    // 0..1 x 0..n-1: names in row 0, values in row 1; Empty when the company has none.
    Variant GetSysInfo(const std::string& companyId) {
        const Variant rows =
            FCtx->Select("SELECT MC002, MC003 FROM KTRMC WHERE MC001 = :C ORDER BY MC002",
                         "MC002,MC003", {{"C", Variant(rtl::Trim(companyId))}});
        const int n = ole::VarArrayLength(rows);
        if (n == 0) return Variant();
        Variant out = ole::VarArrayCreate({0, 1, 0, n - 1});
        for (int i = 0; i < n; ++i) {
            out.At({0, i}) = Variant(Text(rows[i][0]));
            out.At({1, i}) = Variant(Text(rows[i][1]));
        }
        return out;
    }

    Variant GetMessage(const std::string& type, const std::string& number) {
        std::string no = rtl::Trim(number);
        if (!no.empty() && no.size() < 6 && no.find_first_not_of("0123456789") == std::string::npos)
            no = std::string(6 - no.size(), '0') + no;
        const std::string t = rtl::UpperCase(rtl::Trim(type));
        const Variant rows =
            FCtx->Select("SELECT MG003, MG004 FROM ADMMG WHERE MG001 = :T AND MG002 = :N",
                         "MG003,MG004", {{"T", Variant(t)}, {"N", Variant(no)}});
        // The form's own wording for a text it cannot get.
        if (ole::VarArrayLength(rows) == 0)
            return Variant("Can not Get Message\rType= " + type + ", ID= " + number + " ");
        const std::string chinese = Text(rows[0][0]), english = Text(rows[0][1]);
        return Variant(FCtx->Config.English && !english.empty() ? english : chinese);
    }

    Variant GetCounter(const std::string& name, const Variant& params, const Variant& company) {
        const std::string upper = rtl::UpperCase(rtl::Trim(name));
        if (upper == "SIMPLESQL") return SimpleSql(params, company);
        if (upper == "RESULTCONNECTSTRING") return Variant(FCtx->Config.ConnectionString);
        throw rtl::EOleError("GetCounter: unknown server method '" + name + "'");
    }

    // params: [SQL text, field list, extra text, flag]; the last two are not used here.
    Variant SimpleSql(const Variant& params, const Variant& company) {
        const std::string sql = Text(Elem(params, 0)), fields = Text(Elem(params, 1));
        const std::string db = FCtx->CompanyDB(Text(Elem(company, 0)), Text(Elem(company, 1)));
        const std::string stmt = ReadOnlyStatement(sql, db);
        try {
            if (!FCtx->Postgres()) return FCtx->Select(stmt, fields, {});
            // PostgreSQL: a read-only transaction, rolled back whatever the statement did.
            // A failure closes the connection, as for every other statement.
            db::TADOConnection& conn = FCtx->Conn();
            try {
                conn.BeginTrans();
                conn.Execute("SET TRANSACTION READ ONLY");
                Variant rows = conn.SelectRows(stmt, fields);
                conn.RollbackTrans();
                return rows;
            } catch (...) {
                try {
                    if (conn.InTransaction()) conn.RollbackTrans();
                } catch (...) {
                }
                FCtx->Drop();
                throw;
            }
        } catch (const std::exception& e) {
            throw rtl::EOleError(std::string("SimpleSQL on company database ") + db + ": " +
                                 e.what());
        }
    }

    TContextPtr FCtx;
};

// ---------------------------------------------------------------------------------------------

class TValidator : public ole::TAutoObject {
public:
    explicit TValidator(TContextPtr ctx) : FCtx(std::move(ctx)) {
        Property(
            "ProductID", [this] { return Variant(FProductID); },
            [this](const Variant& v) { FProductID = v.IsNumeric() ? v.AsInteger() : 0; });
        Property(
            "BaseLimited", [this] { return Variant(FBaseLimited); },
            [this](const Variant& v) { FBaseLimited = Text(v); });
        Method("QueryData", 5, [this](Args& a) { return Check(a, true); });
        Method("CheckValue", 5, [this](Args& a) { return Check(a, false); });
    }

private:
    // (table, kind, company database, params, var result): true when the catalogue's statement
    // finds a row; result := that row (CheckValue) or every row (QueryData), else Empty.
    Variant Check(Args& a, bool all) {
        const TCatalogue& c = FindCatalogue(Text(ArgValue(a, 0)), Text(ArgValue(a, 1)));
        const std::string db = Text(ArgValue(a, 2));
        const Variant rows = FCtx->Select(FCtx->Resolve(c.CheckSql, rtl::Trim(db)), Join(c.Result),
                                          Params(ArgValue(a, 3)));
        const bool found = ole::VarArrayLength(rows) > 0;
        SetOutArg(a, 4, found ? (all ? rows : rows[0]) : Variant());
        return Variant(found);
    }

    TContextPtr FCtx;
    int FProductID = 0;
    std::string FBaseLimited; // kept for the catalogues; the demo's have no bases to limit
};

// ---------------------------------------------------------------------------------------------

class TF2Window : public ole::TAutoObject {
public:
    explicit TF2Window(TContextPtr ctx) : FCtx(std::move(ctx)) {
        Method("F2GetData", 1, [this](Args& a) { return F2GetData(ArgValue(a, 0)); });
        Method("ShowInputDay", 1, [this](Args& a) { return ShowInputDay(ArgValue(a, 0)); });
        Method("GetPhrase", 3,
               [this](Args& a) { return GetPhrase(Text(ArgValue(a, 0)), Text(ArgValue(a, 1))); });
    }

private:
    const std::string& Caption(const std::string& zh, const std::string& en) const {
        return FCtx->Config.English ? en : zh;
    }

    // [table, kind, params, multiSelect, text, company id, company database, window, 1, false,
    // product id, "", "", "", base limits, lookup right 8, lookup right 7, manager, user id]:
    // the chosen rows, each the values of the catalogue's columns; Empty when none was chosen.
    Variant F2GetData(const Variant& req) {
        const TCatalogue& c = FindCatalogue(Text(Elem(req, 0)), Text(Elem(req, 1)));
        if (c.LookupSql.empty())
            throw rtl::EOleError("Catalogue " + c.Table + "/" + c.Kind + " has no lookup window");
        const Variant multi = Elem(req, 3);
        const bool multiSelect = !multi.IsEmpty() && !multi.IsNull() && multi.AsBoolean();
        std::string db = Text(Elem(req, 6));
        if (c.LookupSql.find("$$") != std::string::npos)
            db = FCtx->CompanyDB(Text(Elem(req, 5)), db);
        std::vector<std::string> names;
        for (const TCatalogueColumn& k : c.Columns)
            names.push_back(k.Name);
        const Variant rows =
            FCtx->Select(FCtx->Resolve(c.LookupSql, db), Join(names), Params(Elem(req, 2)));

        TLookupRequest w;
        w.Caption = Caption(c.Caption, c.CaptionEn);
        w.MultiSelect = multiSelect;
        w.InitialFilter = rtl::Trim(Text(Elem(req, 4)));
        for (const TCatalogueColumn& k : c.Columns)
            w.Columns.push_back({k.Name, Caption(k.Caption, k.CaptionEn), k.Width, k.RightAlign});
        const int n = ole::VarArrayLength(rows);
        for (int i = 0; i < n; ++i) {
            std::vector<std::string> texts;
            for (size_t j = 0; j < names.size(); ++j)
                texts.push_back(Text(rows[i][int(j)]));
            w.Rows.push_back(std::move(texts));
        }
        std::vector<Variant> chosen;
        for (size_t index : ShowLookupWindow(w)) {
            if (index >= size_t(n)) continue; // not a row of this list
            chosen.push_back(rows[int(index)]);
            if (!multiSelect) break;
        }
        return chosen.empty() ? Variant() : ole::VarArrayOf(chosen);
    }

    // [Republic-of-China years, "YYYYMMDD", company database]: the chosen day or "".
    Variant ShowInputDay(const Variant& req) {
        const std::string start = rtl::Trim(Text(Elem(req, 1)));
        const std::string day = rtl::Trim(ShowInputDayWindow(
            Caption("选择日期", "Choose a date"), ValidDay(start) ? start : std::string()));
        return Variant(ValidDay(day) ? day : std::string());
    }

    // The user's own phrases first, then everyone's: the chosen one, or "".
    Variant GetPhrase(const std::string& user) {
        const Variant rows = FCtx->Select(
            "SELECT PH003 FROM ADMPH WHERE PH001 = :U OR PH001 = '' ORDER BY PH001 DESC, PH002",
            "PH003", {{"U", Variant(rtl::Trim(user))}});
        std::vector<std::string> phrases;
        for (int i = 0; i < ole::VarArrayLength(rows); ++i)
            phrases.push_back(Text(rows[i][0]));
        return Variant(ShowPhraseWindow(Caption("常用短语", "Phrases"), phrases));
    }
    Variant GetPhrase(const std::string& user, const std::string&) { return GetPhrase(user); }

    TContextPtr FCtx;
};

// ---------------------------------------------------------------------------------------------

// No desktop to open a page on: nothing names a display, or Qt was told to draw offscreen.
bool Headless() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    if (qpa && (std::string(qpa) == "offscreen" || std::string(qpa) == "minimal")) return true;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(w && *w);
}

// The program of that name in a folder of PATH; "" when there is none.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    for (const std::string& dir : rtl::SplitString(path ? path : "", ":")) {
        const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(file.c_str(), X_OK) == 0) return file;
    }
    return {};
}

// Starts xdg-open on the file without waiting for the browser (a grandchild, so no zombie is
// left); false when it could not be started.
bool OpenInBrowser(const std::string& path) {
    const std::string opener = FindProgram("xdg-open");
    if (opener.empty()) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::fork() == 0) {
            const char* argv[] = {opener.c_str(), path.c_str(), nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ModifyStamp(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    std::tm tm{};
    ::localtime_r(&st.st_mtime, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
    return buf;
}

class TManager : public ole::TAutoObject {
public:
    explicit TManager(TWorkCenterConfig config)
        : FCtx(std::make_shared<TContext>(std::move(config))) {
        Property("Com_Counter",
                 [this] { return Service(FCounter, [&] { return new TCounter(FCtx); }); });
        Property("Com_Validator",
                 [this] { return Service(FValidator, [&] { return new TValidator(FCtx); }); });
        Property("Com_F2Window",
                 [this] { return Service(FF2Window, [&] { return new TF2Window(FCtx); }); });
        Property("VersionType", [this] { return Variant(FCtx->Config.VersionType); });
        Property("ProductID", [this] { return Variant(FCtx->Config.ProductID); });
        Method("CallHelp", 1, [this](Args& a) {
            CallHelp(Text(Elem(ArgValue(a, 0), 0)), Text(Elem(ArgValue(a, 0), 1)));
            return Variant();
        });
        Method("GetFileList", 1,
               [this](Args& a) { return Variant(GetFileList(Text(Elem(ArgValue(a, 0), 0)))); });
    }

private:
    template <class F> Variant Service(ole::DispatchPtr& keep, F make) {
        if (!keep) keep = ole::DispatchPtr(make());
        return Variant(keep);
    }

    // Help/<module>/<help id>.htm of the installation, in the desktop's browser.
    void CallHelp(const std::string& module, const std::string& helpId) {
        if (!PlainName(module) || !PlainName(helpId)) {
            Log("CallHelp: no help for module '" + module + "', help id '" + helpId + "'");
            return;
        }
        const std::string page = FCtx->Config.ClientPath + "Help/" + module + "/" + helpId + ".htm";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(page, ec)) {
            Log("CallHelp: no help page " + page);
            return;
        }
        if (Headless()) {
            Log("CallHelp: " + page + " (no desktop to show it on)");
            return;
        }
        if (!OpenInBrowser(page)) Log("CallHelp: xdg-open not found or not started for " + page);
    }

    // "<Modify>YYYYMMDDHHNNSS</Modify><Path>folder\name</Path>" of the server's copy of a
    // file in its package folders ("" when there is none). A Windows name "x.dll" also finds
    // this platform's "x.so". The path is written with "\" as the downloader expects.
    std::string GetFileList(const std::string& asked) {
        const std::string name = rtl::LowerCase(rtl::Trim(asked));
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name[0] == '.')
            return {};
        std::vector<std::string> wanted = {name};
        if (name.size() > 4 && name.substr(name.size() - 4) == ".dll")
            wanted.push_back(name.substr(0, name.size() - 4) + ".so");
        for (const std::string& want : wanted)
            for (const std::string& dir : FCtx->Config.PackageDirs) {
                std::error_code ec;
                for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
                    if (!e.is_regular_file(ec) ||
                        rtl::LowerCase(e.path().filename().string()) != want)
                        continue;
                    std::string path = e.path().string();
                    for (char& ch : path)
                        if (ch == '/') ch = '\\';
                    return "<Modify>" + ModifyStamp(e.path()) + "</Modify><Path>" + path +
                           "</Path>";
                }
            }
        return {};
    }

    TContextPtr FCtx;
    ole::DispatchPtr FCounter, FValidator, FF2Window;
};

} // namespace

ole::IDispatch* NewManager(TWorkCenterConfig config) {
    return new TManager(std::move(config));
}

TWorkCenterConfig ConfigFromInstallation() {
    TWorkCenterConfig c;
    const TOrvaneIniS server;
    for (int i = 0; i < server.WorkDLLPaths.Count(); ++i)
        c.PackageDirs.push_back(win::IncludeTrailingPathDelimiter(server.WorkDLLPaths[i]));
    if (!server.IniFileName.empty()) {
        const win::TIniFile ini(server.IniFileName);
        c.ConnectionString = ini.ReadString("DBE Setting", "MainConnectString", "");
        // A server's password is kept scrambled beside the connection string.
        const std::string password = DecodeSQLSa(ini.ReadString("DBE Setting", "XXXXXX", ""));
        if (rtl::SameText(ini.ReadString("DBE Setting", "MainDBType", ""), "POSTGRESQL") &&
            !password.empty() && password != BlankKeyMarker && password != BadKeyFailure) {
            const char quote = password.find('"') == std::string::npos ? '"' : '\'';
            c.ConnectionString += ";Password=" + std::string(1, quote) + password + quote;
        }
        c.ConnectionString = ini.ReadString("WorkCenter", "ConnectionString", c.ConnectionString);
        c.VersionType = ini.ReadInteger("WorkCenter", "VersionType", c.VersionType);
        c.ProductID = ini.ReadInteger("WorkCenter", "ProductID", c.ProductID);
    }
    const TOrvaneIniC client;
    if (!client.ClientPath.empty())
        c.ClientPath = win::IncludeTrailingPathDelimiter(client.ClientPath);
    c.English = client.UICodePage == "437";
    return c;
}

} // namespace workcenter
