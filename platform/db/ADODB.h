// ADO-style connection and query over SQLite and PostgreSQL, in the shape of the VCL's ADODB unit.
//
// The connection string chooses the engine:
//   Provider=SQLite;Data Source=/path/system.db
//   Provider=PostgreSQL;Host=...;Port=...;Database=...;User ID=...;Password=...
// SQL is written as for MS SQL Server and adapted on its way (SqlDialect.h). Company databases
// are named <db>..<table>: on SQLite the file <db>.db beside the system database, attached on
// first use; on PostgreSQL the schema <db> of the installation's database.
//
//   TADOQuery q(nullptr);
//   q.SetConnection(&conn);
//   q.SQL()->SetText("SELECT MC001 FROM COMP01..TMCMC WHERE MC005 = :MC005");
//   q.ParamByName("MC005")->SetValue("WODB57");
//   q.Open();
//   for (q.First(); !q.Eof(); q.Next()) use(q.FieldByName("MC001")->AsString());
#pragma once

#include "platform/db/DB.h"
#include "platform/db/SqlEngine.h"
#include "platform/vcl/Collections.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace db {

// Named values for a statement's :parameters (names without regard to case).
using TSqlParams = std::vector<std::pair<std::string, ole::Variant>>;

class TADOQuery;

class TADOConnection : public TComponent {
    RTL_DECLARE_CLASS(TADOConnection, TComponent)
public:
    explicit TADOConnection(TComponent* owner);
    ~TADOConnection() override;

    const std::string& ConnectionString() const { return FConnectionString; }
    // Changing it closes an open connection.
    void SetConnectionString(const std::string& value);
    // Kept for the forms that set it; the connection never asks for a password.
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool value) { FLoginPrompt = value; }
    // Seconds a PostgreSQL connection waits for the server (default 15).
    int ConnectionTimeout() const { return FConnectionTimeout; }
    void SetConnectionTimeout(int value) { FConnectionTimeout = value; }
    // The database unprefixed table names are looked up in besides the system database.
    const std::string& DefaultDatabase() const { return FDefaultDatabase; }
    void SetDefaultDatabase(const std::string& value);

    bool Connected() const { return FEngine != nullptr; }
    // Set while loading from a resource, the connection opens once loading ends.
    void SetConnected(bool value);
    void Open();
    void Close();                    // closes the queries on this connection first
    sql::TSqlEngine Dialect() const; // EADOError when not connected

    // Transactions do not nest: a second BeginTrans raises. BeginTrans answers the level (1).
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return FInTransaction; }

    // Runs a statement (connecting when needed); answers the rows it changed.
    int64_t Execute(const std::string& sql, const TSqlParams& params = {});
    // Runs a query and answers its rows as the suite hands them on: a 0-based variant array
    // of rows, each a 0-based variant array of the values of fieldList's columns in that
    // order ("A,B,C", blanks ignored, names without regard to case; empty: every column in
    // the query's order). No rows: an empty array. EADOError when a listed field is not a
    // column of the result.
    ole::Variant SelectRows(const std::string& sql, std::string_view fieldList = {},
                            const TSqlParams& params = {});

    rtl::TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

    // Internal: runs an adapted statement for a query of this connection.
    int64_t Run(const std::string& sql, const TSqlParams& params, sql::ISqlRowSink* sink);
    void AddQuery(TADOQuery* query);
    void RemoveQuery(TADOQuery* query);

protected:
    void Loaded() override;

private:
    std::string FConnectionString;
    std::string FDefaultDatabase;
    bool FLoginPrompt = true;
    bool FStreamedConnected = false;
    bool FInTransaction = false;
    int FConnectionTimeout = 15;
    std::unique_ptr<sql::ISqlEngine> FEngine;
    std::vector<TADOQuery*> FQueries;
};

// A statement parameter: Parameters = < item Name = 'MC005' end >.
class TParameter : public vcl::TCollectionItem {
    RTL_DECLARE_CLASS(TParameter, vcl::TCollectionItem)
public:
    explicit TParameter(vcl::TCollection* collection);
    const std::string& Name() const { return FName; }
    void SetName(const std::string& value) { FName = value; }
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    const ole::Variant& Value() const { return FValue; }
    void SetValue(const ole::Variant& value) { FValue = value; }
    std::string DisplayName() const override { return FName; }

private:
    std::string FName;
    int FSize = 0;
    ole::Variant FValue; // Empty binds as NULL
};

class TParameters : public vcl::TOwnedCollection<TParameter> {
    RTL_DECLARE_CLASS(TParameters, vcl::TCollection)
public:
    using OwnerType = TPersistent;
    explicit TParameters(TPersistent* owner);
    TParameter* FindParam(std::string_view name) const; // without regard to case; null
    // EADOError "Parameter 'X' not found" naming the owner.
    TParameter* ParamByName(std::string_view name) const;
    // Brings the list to the parameters of a text: values of names that stay are kept.
    void ParseSQL(std::string_view sql);
};

class TADOQuery : public TDataSet {
    RTL_DECLARE_CLASS(TADOQuery, TDataSet)
public:
    explicit TADOQuery(TComponent* owner);
    ~TADOQuery() override;

    TADOConnection* Connection() const { return FConnection; }
    void SetConnection(TADOConnection* connection);
    // The statement as lines; changing it closes the query and refreshes Parameters.
    rtl::TStrings* SQL() const { return FSQL.get(); }
    TParameters* Parameters() const { return FParameters.get(); }
    TParameter* ParamByName(std::string_view name) const { return FParameters->ParamByName(name); }
    // Parameters follow the text's :names (true by default).
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool value) { FParamCheck = value; }
    // Kept for the forms that set them: numbers always come as floats, nothing is cached.
    bool EnableBCD() const { return FEnableBCD; }
    void SetEnableBCD(bool value) { FEnableBCD = value; }
    int CacheSize() const { return FCacheSize; }
    void SetCacheSize(int value) { FCacheSize = value; }

    // Runs a statement that gives no rows; answers the rows changed (also in RowsAffected).
    int64_t ExecSQL();
    int64_t RowsAffected() const { return FRowsAffected; }

protected:
    void InitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    void Notification(TComponent* component, vcl::TOperation operation) override;

private:
    TSqlParams Bindings() const;
    void SQLChanged(rtl::TObject*);
    TADOConnection* CheckConnection();

    TADOConnection* FConnection = nullptr;
    std::unique_ptr<rtl::TStringList> FSQL;
    std::unique_ptr<TParameters> FParameters;
    bool FParamCheck = true;
    bool FEnableBCD = true;
    int FCacheSize = 1;
    int64_t FRowsAffected = 0;
    struct TFetched;
    std::unique_ptr<TFetched> FFetched; // rows read by InitFieldDefs, stored by InternalOpen
};

} // namespace db
