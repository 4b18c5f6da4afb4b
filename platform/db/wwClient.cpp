/*
 * Data set that keeps a control type and parameters per field in the ControlType string list, one
 * line per field in the form name;type;parameters. FieldControlType reads those lines back for the
 * grid, and the class builder publishes ControlType.
 */
#include "platform/db/wwClient.h"

#include "platform/db/DBCtrls.h"
#include "platform/db/wwDBGrid.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

namespace db {

TwwClientDataSet::TwwClientDataSet(TComponent* owner)
    : TClientDataSet(owner), FControlType(std::make_unique<rtl::TStringList>()) {}

TwwClientDataSet::~TwwClientDataSet() = default;

// Takes the first line whose part before the first semicolon matches fieldName after trimming,
// ignoring case. For example, "Paid;CheckBox;Y;N" gives type "CheckBox" and parameters "Y;N", and
// "Paid;Combo" gives empty parameters. Lines without a semicolon are skipped, and the outputs are
// untouched on a miss.
bool TwwClientDataSet::FieldControlType(std::string_view fieldName, std::string& type,
                                        std::string& parameters) const {
    for (int i = 0; i < FControlType->Count(); ++i) {
        const std::string& line = FControlType->Get(i);
        const size_t p = line.find(';');
        if (p == std::string::npos || !rtl::SameText(rtl::Trim(line.substr(0, p)), fieldName))
            continue;
        const size_t q = line.find(';', p + 1);
        type = line.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1);
        parameters = q == std::string::npos ? std::string() : line.substr(q + 1);
        return true;
    }
    return false;
}

RTL_BEGIN_CLASS(TwwClientDataSet, TClientDataSet)
c.Obj("ControlType", &TwwClientDataSet::ControlType, &TwwClientDataSet::SetControlType);
RTL_END_CLASS

} // namespace db
