/*
 * Reads the catalogue definitions from the XML text built into the program into a list of
 * TCatalogue records, and checks each record as it is read. Catalogues keeps that list in a
 * function-local static, so the text is parsed on the first call only. If Load throws, the static
 * stays unset and the next call parses again. FindCatalogue searches that list for one table and
 * kind pair.
 */
#include "suite/workcenter/Catalogues.h"

#include "platform/rtl/SysUtils.h"

#include <pugixml.hpp>

namespace workcenter {

extern const char* const kCataloguesXml; // generated from Catalogues.xml

namespace {

// Splits a comma-separated list and trims each name, dropping empty ones: " a, ,b " gives {"a",
// "b"}.
std::vector<std::string> SplitNames(const std::string& list) {
    std::vector<std::string> out;
    for (const std::string& f : rtl::SplitString(list, ",")) {
        std::string name = rtl::Trim(f);
        if (!name.empty()) out.push_back(std::move(name));
    }
    return out;
}

std::vector<TCatalogue> Load() {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_string(kCataloguesXml);
    // A parse failure reports the parser's description and the byte offset where it stopped.
    if (!parsed)
        throw rtl::EOleError(std::string("Catalogues.xml: ") + parsed.description() +
                             " at offset " + std::to_string(parsed.offset));
    std::vector<TCatalogue> out;
    for (const pugi::xml_node n : doc.child("catalogues").children("catalogue")) {
        TCatalogue c;
        // Table is stored upper-cased; lookups compare without regard to case anyway.
        c.Table = rtl::UpperCase(n.attribute("table").as_string());
        c.Kind = n.attribute("kind").as_string();
        c.Caption = n.attribute("caption").as_string();
        // An absent caption-en falls back to the caption. Columns chain the same way: caption
        // falls back to name, caption-en to caption.
        c.CaptionEn = n.attribute("caption-en").as_string(c.Caption.c_str());
        const pugi::xml_node check = n.child("check");
        c.CheckSql = rtl::Trim(check.child_value());
        c.Result = SplitNames(check.attribute("result").as_string());
        c.LookupSql = rtl::Trim(n.child("lookup").child_value());
        for (const pugi::xml_node col : n.children("column")) {
            TCatalogueColumn k;
            k.Name = col.attribute("name").as_string();
            k.Caption = col.attribute("caption").as_string(k.Name.c_str());
            k.CaptionEn = col.attribute("caption-en").as_string(k.Caption.c_str());
            // A missing width reads as 0, which the lookup window takes to mean the column is
            // sized from its contents.
            k.Width = col.attribute("width").as_int();
            // Only "Y" (any case) right-aligns; anything else, or no attribute, leaves the column
            // left-aligned.
            k.RightAlign = rtl::SameText(col.attribute("right").as_string(), "Y");
            c.Columns.push_back(std::move(k));
        }
        const std::string where = "Catalogues.xml: " + c.Table + "/" + c.Kind;
        if (c.Table.empty() || c.Kind.empty()) throw rtl::EOleError(where + ": no table or kind");
        if (c.CheckSql.empty() || c.Result.empty())
            throw rtl::EOleError(where + ": no check statement or result columns");
        // A catalogue may omit its lookup, but a lookup needs columns to list.
        if (!c.LookupSql.empty() && c.Columns.empty())
            throw rtl::EOleError(where + ": a lookup without columns");
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace

const std::vector<TCatalogue>& Catalogues() {
    static const std::vector<TCatalogue> all = Load();
    return all;
}

const TCatalogue& FindCatalogue(const std::string& table, const std::string& kind) {
    // Both keys are trimmed so that blanks around the arguments don't prevent a match; the first
    // catalogue in file order that matches wins.
    const std::string t = rtl::Trim(table), k = rtl::Trim(kind);
    for (const TCatalogue& c : Catalogues())
        if (rtl::SameText(c.Table, t) && rtl::SameText(c.Kind, k)) return c;
    throw rtl::EOleError("No catalogue for table '" + t + "', kind '" + k + "'");
}

} // namespace workcenter
