// The write-off grid's 13 fields, as the benchmarks over its dataset declare them.
#pragma once

#include "platform/db/DB.h"

inline void AddJobFieldDefs(db::TFieldDefs& d) {
    const char* texts[] = {"checked", "MA017", "MQ003", "TA001",
                           "TA002",   "TA003", "TA020", "TA009"};
    const int sizes[] = {1, 30, 10, 10, 16, 10, 10, 6};
    for (int i = 0; i < 8; ++i)
        d.Add(texts[i], db::TFieldType::ftString, sizes[i]);
    for (const char* f : {"TA010058", "TA0293031", "TA0293031C1", "TA0293031C2", "TA0293031C3"})
        d.Add(f, db::TFieldType::ftFloat);
}
