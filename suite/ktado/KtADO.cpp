/*
 * Pairs each ktado component class with its platform base through the runtime class macros.
 */
#include "suite/ktado/KtADO.h"

#include "platform/rtl/ClassBuilder.h"

namespace ktado {

RTL_BEGIN_CLASS(TKtADOConnection, db::TADOConnection)
RTL_END_CLASS

RTL_BEGIN_CLASS(TKtADOQuery, db::TADOQuery)
RTL_END_CLASS

} // namespace ktado
