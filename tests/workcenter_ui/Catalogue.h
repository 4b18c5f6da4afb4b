// A customer catalogue of any size for the lookup window's tests and benchmark: codes C0001...,
// five names repeated (numbered from the sixth row on), contacts and a right-aligned amount.
#pragma once

#include "suite/workcenter/F2Window.h"

#include <cstdio>
#include <string>

namespace workcentertest {

inline workcenter::TLookupRequest Catalogue(size_t rows) {
    workcenter::TLookupRequest r;
    r.Caption = "客户查询";
    r.Columns = {{"MA001", "客户编号"},
                 {"MA002", "客户简称"},
                 {"MA003", "联系人"},
                 {"MA008", "信用额度", 0, true}};
    const char* names[] = {"华东贸易", "北方钢铁", "华南电子", "西部物流", "东海船务"};
    const char* people[] = {"张伟", "王芳", "李娜", "刘洋", "陈静"};
    for (size_t i = 0; i < rows; ++i) {
        char code[32], amount[32];
        std::snprintf(code, sizeof code, "C%04zu", i + 1);
        std::snprintf(amount, sizeof amount, "%zu,000.00", (i * 37) % 900 + 100);
        r.Rows.push_back({code, std::string(names[i % 5]) + (i >= 5 ? std::to_string(i) : ""),
                          people[i % 5], amount});
    }
    return r;
}

} // namespace workcentertest
