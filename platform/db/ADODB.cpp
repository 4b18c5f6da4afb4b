/*
 * Implements connection and query components over SQL engines chosen by the connection string's
 * Provider. A connection owns its engine, opens it on demand from Run and BeginTrans, and keeps a
 * list of its queries so that closing it closes them and destroying it detaches them; each query
 * joins that list through SetConnection. Every statement goes through Prepare, which adapts the
 * text to the engine's dialect and orders the named values by the adapted parameter numbers.
 * Opening a query has two phases: InitFieldDefs runs the statement into a TFetched buffer and
 * derives field definitions, then InternalOpen moves that buffer out and appends its rows as
 * records. SelectRows instead gathers rows through TRowsSink into a variant array.
 */
#include "platform/db/ADODB.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <climits>

namespace db {

using sql::TSqlKind;

namespace {

// Adapts a statement for the engine and lines its named values up with its ?n / $n numbers.
struct TPrepared {
    std::string Text;
    // Values[i] is the value for adapted.Params[i], so a name the adapted text numbers twice gets
    // its value twice.
    std::vector<ole::Variant> Values;
};

TPrepared Prepare(sql::ISqlEngine& engine, const std::string& text, const TSqlParams& params,
                  const TComponent* owner) {
    sql::TAdaptedSql adapted = sql::AdaptSql(text, engine.Dialect());
    // The database prefixes are taken from the text as written, not from the adapted text, before
    // the statement runs.
    engine.UseDatabases(sql::DatabasePrefixes(text));
    TPrepared p;
    p.Text = std::move(adapted.Text);
    p.Values.reserve(adapted.Params.size());
    for (const std::string& name : adapted.Params) {
        // find_if stops at the first match, so a name given twice in params binds its first value;
        // entries the statement never names are ignored.
        const auto it = std::find_if(params.begin(), params.end(), [&](const auto& item) {
            return rtl::SameText(item.first, name);
        });
        if (it == params.end()) {
            std::string msg = "Parameter '" + name + "' has no value\nSQL: " + text;
            // owner only prefixes the message and may be null: a query named qryMain gives
            // "qryMain: Parameter 'X' has no value" followed by the SQL.
            if (owner && !owner->Name().empty()) msg = owner->Name() + ": " + msg;
            throw EADOError(msg);
        }
        p.Values.push_back(it->second);
    }
    return p;
}

// Collects rows as the suite hands them on, in the order of a field list.
class TRowsSink : public sql::ISqlRowSink {
public:
    // FSql only references sqlText, so the sink must not outlive that string. The list is split on
    // commas, trimmed and stripped of blanks: " A, ,b " gives {"A","b"}.
    TRowsSink(std::string_view fieldList, const std::string& sqlText) : FSql(sqlText) {
        for (const std::string& f : rtl::SplitString(std::string(fieldList), ",")) {
            std::string name = rtl::Trim(f);
            if (!name.empty()) FWanted.push_back(std::move(name));
        }
    }
    // FMap maps each output position to a result column index. With columns (A,B,C), "a,b,c" gives
    // {0,1,2} and FIdentity; "B,A" gives {1,0}; "A,B" gives {0,1} but no identity, because the
    // sizes differ.
    void Columns(const std::vector<sql::TSqlColumn>& columns) override {
        FMap.clear();
        if (FWanted.empty()) {
            for (size_t c = 0; c < columns.size(); ++c)
                FMap.push_back(c);
            FIdentity = true;
            return;
        }
        for (const std::string& w : FWanted) {
            const auto it = std::find_if(columns.begin(), columns.end(), [&](const auto& col) {
                return rtl::SameText(col.Name, w);
            });
            if (it == columns.end())
                throw EADOError("Field '" + w + "' is not a column of the result\nSQL: " + FSql);
            FMap.push_back(size_t(it - columns.begin()));
        }
        FIdentity = FMap.size() == columns.size();
        for (size_t i = 0; FIdentity && i < FMap.size(); ++i)
            FIdentity = FMap[i] == i;
    }
    // The row count only reserves space; rows still arrive one by one through Row.
    void Expect(size_t rows) override { FRows.reserve(rows); }
    // The engine's values are moved, never copied: in the list's order the row vector itself
    // becomes the row, else its values are moved into a fresh one. The rows are gathered in
    // the vector the result array takes over. At 100,000 rows the variants' memory, not the
    // engine, is what costs (see docs/sql.md).
    void Row(std::vector<ole::Variant>& values) override {
        if (FIdentity) {
            // Only in identity order can the engine's vector be taken whole, since its positions
            // already match the list.
            FRows.push_back(ole::VarArrayOf(std::move(values)));
            return;
        }
        std::vector<ole::Variant> row;
        row.reserve(FMap.size());
        for (size_t c : FMap)
            row.push_back(std::move(values[c]));
        FRows.push_back(ole::VarArrayOf(std::move(row)));
    }
    // Moves the gathered rows out, so it belongs after Run has finished; with no rows it gives an
    // empty array.
    ole::Variant Result() { return ole::VarArrayOf(std::move(FRows)); }

private:
    const std::string& FSql;
    std::vector<std::string> FWanted;
    std::vector<size_t> FMap;
    bool FIdentity = false; // the columns come in the list's order
    std::vector<ole::Variant> FRows;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TADOConnection

RTL_BEGIN_CLASS(TADOConnection, TComponent)
c.Str("ConnectionString", &TADOConnection::ConnectionString, &TADOConnection::SetConnectionString);
c.Bool("LoginPrompt", &TADOConnection::LoginPrompt, &TADOConnection::SetLoginPrompt);
// Connected goes through SetConnected, so a resource that sets it true opens the connection only
// in Loaded.
c.Bool("Connected", &TADOConnection::Connected, &TADOConnection::SetConnected);
c.Str("DefaultDatabase", &TADOConnection::DefaultDatabase, &TADOConnection::SetDefaultDatabase);
c.Int("ConnectionTimeout", &TADOConnection::ConnectionTimeout,
      &TADOConnection::SetConnectionTimeout);
c.Event("BeforeConnect", &TADOConnection::BeforeConnect);
c.Event("AfterConnect", &TADOConnection::AfterConnect);
c.Event("BeforeDisconnect", &TADOConnection::BeforeDisconnect);
c.Event("AfterDisconnect", &TADOConnection::AfterDisconnect);
RTL_END_CLASS

TADOConnection::TADOConnection(TComponent* owner) : TComponent(owner) {}

// Close is attempted first, then every query is detached; the loop walks a copy because
// SetConnection calls RemoveQuery, which erases from FQueries.
TADOConnection::~TADOConnection() {
    try {
        Close();
    } catch (...) {
        // a destructor cannot report; the engine is gone either way
    }
    for (TADOQuery* q : std::vector<TADOQuery*>(FQueries))
        q->SetConnection(nullptr);
}

void TADOConnection::SetConnectionString(const std::string& value) {
    // An equal value keeps an open connection open; any other value closes it, and the next Open
    // parses the new string.
    if (value == FConnectionString) return;
    Close();
    FConnectionString = value;
}

void TADOConnection::SetDefaultDatabase(const std::string& value) {
    // The value is always stored; a live engine gets it at once, and otherwise Open applies it.
    FDefaultDatabase = value;
    if (FEngine) FEngine->SetDefaultDatabase(value);
}

void TADOConnection::SetConnected(bool value) {
    // While loading, the value is only remembered so that Loaded opens after every property,
    // including ConnectionString, has been read, whatever their order.
    if (IsLoading()) {
        FStreamedConnected = value;
        return;
    }
    if (value)
        Open();
    else
        Close();
}

void TADOConnection::Loaded() {
    TComponent::Loaded();
    if (FStreamedConnected) Open();
}

// A no-op when already open. The string is parsed after BeforeConnect, so a handler's change to it
// still counts; the Provider is compared without regard to case, and only PostgreSQL receives
// ConnectionTimeout. On an empty or unknown Provider FEngine stays null and AfterConnect is not
// raised.
void TADOConnection::Open() {
    if (FEngine) return;
    BeforeConnect(this);
    const sql::TConnectionSettings settings = sql::ParseConnectionString(FConnectionString);
    const std::string provider = settings.Get("Provider");
    std::string where = Name().empty() ? std::string("TADOConnection") : Name();
    if (rtl::SameText(provider, "SQLite"))
        FEngine = sql::OpenSqlite(settings);
    else if (rtl::SameText(provider, "PostgreSQL"))
        FEngine = sql::OpenPostgres(settings, FConnectionTimeout);
    else if (provider.empty())
        throw EADOError(where + ": the connection string names no Provider (SQLite or PostgreSQL)");
    else
        throw EADOError(where + ": Provider '" + provider +
                        "' is not known (SQLite or PostgreSQL)");
    // A newly opened engine starts outside any transaction.
    FInTransaction = false;
    if (!FDefaultDatabase.empty()) {
        try {
            FEngine->SetDefaultDatabase(FDefaultDatabase);
        } catch (...) {
            // A failing default database drops the engine again, so Connected stays false and
            // AfterConnect is not raised.
            FEngine.reset();
            throw;
        }
    }
    AfterConnect(this);
}

void TADOConnection::Close() {
    if (!FEngine) return;
    BeforeDisconnect(this);
    // The queries are closed while the engine still exists; walking a copy keeps the loop valid if
    // closing changes FQueries.
    for (TADOQuery* q : std::vector<TADOQuery*>(FQueries))
        q->Close();
    FEngine.reset(); // an open transaction ends with the connection, not committed
    FInTransaction = false;
    AfterDisconnect(this);
}

sql::TSqlEngine TADOConnection::Dialect() const {
    if (!FEngine) throw EADOError(Name() + ": the connection is not open");
    return FEngine->Dialect();
}

// Opens on demand. The flag is set only after BEGIN succeeds, so a failed BEGIN leaves no
// transaction marked; the answer is always 1.
int TADOConnection::BeginTrans() {
    Open();
    if (FInTransaction) throw EADOError(Name() + ": a transaction is already open");
    FEngine->Execute("BEGIN", {}, nullptr);
    FInTransaction = true;
    return 1;
}

void TADOConnection::CommitTrans() {
    if (!FEngine || !FInTransaction) throw EADOError(Name() + ": no transaction is open");
    // The flag is cleared before COMMIT runs, so even when COMMIT raises, the connection no longer
    // counts as in a transaction and a second CommitTrans raises "no transaction is open".
    FInTransaction = false;
    FEngine->Execute("COMMIT", {}, nullptr);
}

void TADOConnection::RollbackTrans() {
    if (!FEngine || !FInTransaction) throw EADOError(Name() + ": no transaction is open");
    // As in CommitTrans, a failing ROLLBACK still leaves the transaction flag cleared.
    FInTransaction = false;
    FEngine->Execute("ROLLBACK", {}, nullptr);
}

// Connects if needed, then prepares and executes; sink is null for statements that give no rows,
// and the answer is the engine's count. Only EADOError is rewrapped, and only when adaptation
// changed the text, which then follows "as written:" after the engine's message.
int64_t TADOConnection::Run(const std::string& text, const TSqlParams& params,
                            sql::ISqlRowSink* sink) {
    Open();
    TPrepared p = Prepare(*FEngine, text, params, this);
    try {
        return FEngine->Execute(p.Text, p.Values, sink);
    } catch (const EADOError& e) {
        // The engine names the statement it was given; the text as the system wrote it is
        // what its author will look for.
        if (p.Text == text) throw;
        throw EADOError(e.Message() + "\nas written: " + text);
    }
}

int64_t TADOConnection::Execute(const std::string& text, const TSqlParams& params) {
    return Run(text, params, nullptr);
}

ole::Variant TADOConnection::SelectRows(const std::string& text, std::string_view fieldList,
                                        const TSqlParams& params) {
    // The sink is built before Run and emptied after it; text outlives both, as the sink's
    // reference requires.
    TRowsSink sink(fieldList, text);
    Run(text, params, &sink);
    return sink.Result();
}

void TADOConnection::AddQuery(TADOQuery* query) {
    // Adding a query that is already listed changes nothing; RemoveQuery drops every copy and
    // ignores a query that is not listed.
    if (std::find(FQueries.begin(), FQueries.end(), query) == FQueries.end())
        FQueries.push_back(query);
}

void TADOConnection::RemoveQuery(TADOQuery* query) {
    FQueries.erase(std::remove(FQueries.begin(), FQueries.end(), query), FQueries.end());
}

// ---------------------------------------------------------------------------------------------
// Parameters

RTL_BEGIN_ABSTRACT_CLASS(TParameter, vcl::TCollectionItem)
c.Str("Name", &TParameter::Name, &TParameter::SetName);
c.Int("Size", &TParameter::Size, &TParameter::SetSize);
RTL_END_CLASS

TParameter::TParameter(vcl::TCollection* collection) : vcl::TCollectionItem(collection) {}

RTL_BEGIN_ABSTRACT_CLASS(TParameters, vcl::TCollection)
RTL_END_CLASS

TParameters::TParameters(TPersistent* owner) : vcl::TOwnedCollection<TParameter>(owner) {
    PropName = "Parameters";
}

// A linear search comparing names without regard to case; the first match wins.
TParameter* TParameters::FindParam(std::string_view name) const {
    for (int i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Name(), name)) return Items(i);
    return nullptr;
}

TParameter* TParameters::ParamByName(std::string_view name) const {
    if (TParameter* p = FindParam(name)) return p;
    std::string msg = "Parameter '" + std::string(name) + "' not found";
    // The owner's name is prefixed only when the owner is a named component.
    if (const auto* comp = dynamic_cast<const TComponent*>(Owner()); comp && !comp->Name().empty())
        msg = comp->Name() + ": " + msg;
    throw EADOError(msg);
}

void TParameters::ParseSQL(std::string_view text) {
    // Values are collected before Clear destroys the old items. Old A=1, B=2 with a text naming :B
    // and :C gives B=2 and C Empty; only name and value carry over, not Size.
    const std::vector<std::string> names = sql::ParameterNames(text);
    std::vector<ole::Variant> values;
    for (const std::string& n : names) {
        const TParameter* old = FindParam(n);
        values.push_back(old ? old->Value() : ole::Variant());
    }
    BeginUpdate();
    Clear();
    for (size_t i = 0; i < names.size(); ++i) {
        TParameter* p = AddItem();
        p->SetName(names[i]);
        p->SetValue(values[i]);
    }
    EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TADOQuery

struct TADOQuery::TFetched : sql::ISqlRowSink {
    // Keeps the engine's rows unchanged; HasColumns tells a statement with a result, even one
    // without rows, from one that gives none.
    std::vector<sql::TSqlColumn> Cols;
    std::vector<std::vector<ole::Variant>> Rows;
    bool HasColumns = false;
    void Columns(const std::vector<sql::TSqlColumn>& columns) override {
        Cols = columns;
        HasColumns = true;
    }
    void Expect(size_t rows) override { Rows.reserve(rows); }
    void Row(std::vector<ole::Variant>& values) override { Rows.push_back(std::move(values)); }
};

RTL_BEGIN_CLASS(TADOQuery, TDataSet)
c.Obj("Connection", &TADOQuery::Connection, &TADOQuery::SetConnection);
// SQL and Parameters are registered with getters only, since the query creates both in its
// constructor and owns them for its whole life.
c.Obj("SQL", &TADOQuery::SQL);
c.Obj("Parameters", &TADOQuery::Parameters);
c.Bool("ParamCheck", &TADOQuery::ParamCheck, &TADOQuery::SetParamCheck);
c.Bool("EnableBCD", &TADOQuery::EnableBCD, &TADOQuery::SetEnableBCD);
c.Int("CacheSize", &TADOQuery::CacheSize, &TADOQuery::SetCacheSize);
RTL_END_CLASS

TADOQuery::TADOQuery(TComponent* owner)
    : TDataSet(owner), FSQL(std::make_unique<rtl::TStringList>()),
      FParameters(std::make_unique<TParameters>(this)) {
    FSQL->SetOnChange(rtl::MethodOf<&TADOQuery::SQLChanged>(this));
}

// Leaving the connection's list prevents a dangling pointer there, and clearing the change handler
// keeps the list's destruction from calling SQLChanged.
TADOQuery::~TADOQuery() {
    if (FConnection) FConnection->RemoveQuery(this);
    FSQL->SetOnChange({});
}

// The order matters: close while the old connection is still set, unregister from it, then
// register the list entry and free notification with the new one.
void TADOQuery::SetConnection(TADOConnection* connection) {
    if (connection == FConnection) return;
    if (Active()) Close();
    if (FConnection) {
        FConnection->RemoveQuery(this);
        FConnection->RemoveFreeNotification(this);
    }
    FConnection = connection;
    if (FConnection) {
        FConnection->AddQuery(this);
        FConnection->FreeNotification(this);
    }
}

void TADOQuery::Notification(TComponent* component, vcl::TOperation operation) {
    TDataSet::Notification(component, operation);
    // The pointer is cleared before Close, so nothing afterwards reaches the departing connection.
    if (operation == vcl::TOperation::opRemove && component == FConnection) {
        FConnection = nullptr;
        if (Active()) Close();
    }
}

// Any edit of SQL closes the query. Turning ParamCheck on later does not reparse until the next
// edit.
void TADOQuery::SQLChanged(rtl::TObject*) {
    if (Active()) Close();
    if (FParamCheck) FParameters->ParseSQL(FSQL->Text());
}

TADOConnection* TADOQuery::CheckConnection() {
    if (!FConnection) DatabaseError("Missing Connection or ConnectionString", this);
    return FConnection;
}

// Items go in collection order; if two share a name, Prepare binds the first.
TSqlParams TADOQuery::Bindings() const {
    TSqlParams params;
    for (int i = 0; i < FParameters->Count(); ++i)
        params.emplace_back(FParameters->Items(i)->Name(), FParameters->Items(i)->Value());
    return params;
}

int64_t TADOQuery::ExecSQL() {
    TADOConnection* conn = CheckConnection();
    try {
        // FRowsAffected keeps its old value when the statement fails.
        FRowsAffected = conn->Run(FSQL->Text(), Bindings(), nullptr);
    } catch (const EADOError& e) {
        throw EADOError(Name().empty() ? e.Message() : Name() + ": " + e.Message());
    }
    return FRowsAffected;
}

void TADOQuery::InitFieldDefs() {
    TADOConnection* conn = CheckConnection();
    // The whole result is buffered here; on failure, or when the statement gives no result, the
    // buffer is dropped before the error is raised.
    FFetched = std::make_unique<TFetched>();
    try {
        conn->Run(FSQL->Text(), Bindings(), FFetched.get());
    } catch (const EADOError& e) {
        FFetched.reset();
        throw EADOError(Name().empty() ? e.Message() : Name() + ": " + e.Message());
    }
    if (!FFetched->HasColumns) {
        FFetched.reset();
        DatabaseError("The statement gives no rows (use ExecSQL)", this);
    }
    if (FieldCount() > 0) return; // the query's own fields take the columns of their names
    FieldDefs().Clear();
    for (size_t c = 0; c < FFetched->Cols.size(); ++c) {
        // The declared kind, or what the values hold when the engine does not say.
        TSqlKind kind = FFetched->Cols[c].Kind;
        bool wide = false;
        for (const auto& row : FFetched->Rows) {
            const ole::Variant& v = row[c];
            if (v.IsNull()) continue;
            // An undeclared kind takes the type of the first non-null value; later values can only
            // turn Integer or DateTime into Text. Unknown values 5 then "x" end as a string field,
            // and an all-null unknown column falls to the text path with width 1.
            if (kind == TSqlKind::Unknown) {
                switch (v.BaseType()) {
                case ole::varInteger:
                case ole::varInt64:
                    kind = TSqlKind::Integer;
                    break;
                case ole::varDouble:
                    kind = TSqlKind::Float;
                    break;
                case ole::varDate:
                    kind = TSqlKind::DateTime;
                    break;
                case ole::varBoolean:
                    kind = TSqlKind::Boolean;
                    break;
                default:
                    kind = TSqlKind::Text;
                }
            }
            // Any 64-bit value, even in a column declared Integer, makes the field ftFloat; a
            // column of 3 and an int64 value gives ftFloat.
            if (v.BaseType() == ole::varInt64) wide = true;
            if (kind == TSqlKind::Integer && v.IsString()) kind = TSqlKind::Text;
            if (kind == TSqlKind::DateTime && v.IsString()) kind = TSqlKind::Text;
        }
        // ftMemo here only marks text, and text is then added as ftString.
        TFieldType type = TFieldType::ftString;
        switch (kind) {
        case TSqlKind::Integer:
            type = wide ? TFieldType::ftFloat : TFieldType::ftInteger;
            break;
        case TSqlKind::Float:
            type = TFieldType::ftFloat;
            break;
        case TSqlKind::DateTime:
            type = TFieldType::ftDateTime;
            break;
        case TSqlKind::Boolean:
            type = TFieldType::ftBoolean;
            break;
        default:
            type = TFieldType::ftMemo;
            break;
        }
        if (type == TFieldType::ftMemo) {
            // Texts become string fields as wide as their longest value (bytes of the system
            // code page are not known here: the UTF-8 length is never shorter).
            size_t longest = 1;
            // Width is the longest string's byte count: "ab" and "héllo" give 6, no strings at all
            // give 1, and the result is capped at INT_MAX / 2.
            for (const auto& row : FFetched->Rows)
                if (row[c].IsString()) longest = std::max(longest, row[c].AsString().size());
            FieldDefs().Add(FFetched->Cols[c].Name, TFieldType::ftString,
                            int(std::min<size_t>(longest, INT_MAX / 2)));
        } else {
            FieldDefs().Add(FFetched->Cols[c].Name, type);
        }
    }
}

void TADOQuery::InternalOpen() {
    // Nothing is buffered when InitFieldDefs did not run. Moving the buffer out frees it on
    // return, even if AppendRecord raises, and makes a later open fetch again.
    if (!FFetched) return;
    std::unique_ptr<TFetched> fetched = std::move(FFetched);
    std::vector<int> map; // column -> field index, -1 when no field takes it
    for (const auto& col : fetched->Cols) {
        TField* f = FindField(col.Name);
        map.push_back(f ? f->Index() : -1);
    }
    std::vector<TFieldValue> values(static_cast<size_t>(FieldCount()));
    for (const auto& row : fetched->Rows) {
        // Every field is reset for each row, so a null value or a column no field takes leaves
        // that field null.
        for (auto& v : values)
            v = TFieldValue{};
        for (size_t c = 0; c < row.size(); ++c) {
            const int idx = map[c];
            if (idx < 0 || row[c].IsNull()) continue;
            TField* f = Fields(idx);
            TFieldValue& v = values[size_t(idx)];
            const ole::Variant& item = row[c];
            switch (f->DataType()) {
            case TFieldType::ftString:
            case TFieldType::ftMemo:
                // Dates are written through FormatSqlDateTime rather than VarToStr.
                if (item.BaseType() == ole::varDate) {
                    v.Null = false;
                    v.Str = sql::FormatSqlDateTime(item.AsDate());
                } else {
                    v.Null = false;
                    v.Str = ole::VarToStr(item);
                }
                break;
            case TFieldType::ftBoolean:
                v.Null = false;
                v.Num = item.AsBoolean() ? 1 : 0;
                break;
            case TFieldType::ftDate:
            case TFieldType::ftDateTime:
                v.Null = false;
                v.Num = item.AsDate();
                break;
            // Every other field kind, integer fields included, stores the value as a double.
            default:
                v.Null = false;
                v.Num = item.AsDouble();
                break;
            }
        }
        AppendRecord(values);
    }
}

void TADOQuery::InternalClose() {
    // Drops rows that were fetched but never opened.
    FFetched.reset();
}

} // namespace db
