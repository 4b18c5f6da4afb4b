// The catalogues of the validator and the lookup windows, read from the data file
// Catalogues.xml that the build embeds (its head comment describes the format).
#pragma once

#include <string>
#include <vector>

namespace workcenter {

struct TCatalogueColumn {
    std::string Name, Caption, CaptionEn;
    int Width = 0;
    bool RightAlign = false;
};

struct TCatalogue {
    std::string Table, Kind, Caption, CaptionEn;
    std::string CheckSql;            // CheckValue / QueryData
    std::vector<std::string> Result; // the columns of an answered row
    std::string LookupSql;           // "" when the catalogue has no lookup window
    std::vector<TCatalogueColumn> Columns;
};

const std::vector<TCatalogue>& Catalogues();
// Table and kind compared without regard to case and surrounding blanks; raises
// rtl::EOleError naming both when there is no such catalogue.
const TCatalogue& FindCatalogue(const std::string& table, const std::string& kind);

} // namespace workcenter
