// The maker's ADO package: its connection and query are the platform's ADO components under the
// maker's class names, so that forms holding them (the batch form's notice queries) read.
#pragma once

#include "platform/db/ADODB.h"

namespace ktado {

class TKtADOConnection : public db::TADOConnection {
    RTL_DECLARE_CLASS(TKtADOConnection, db::TADOConnection)
public:
    explicit TKtADOConnection(vcl::TComponent* owner) : db::TADOConnection(owner) {}
};

class TKtADOQuery : public db::TADOQuery {
    RTL_DECLARE_CLASS(TKtADOQuery, db::TADOQuery)
public:
    explicit TKtADOQuery(vcl::TComponent* owner) : db::TADOQuery(owner) {}
};

} // namespace ktado
