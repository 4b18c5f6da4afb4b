/*
 * Shared helpers for language packages. LangFolder picks the language folder from the client or
 * server profile's path and code page. LookupLangText reads one message text from a class's
 * package in that folder. GetToken and AttributeText are small text and node helpers.
 */
#include "services/LanguageText.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Paths.h"

// Zero-based: GetToken("a;b;c", ';', 1) gives "b". A count past the last separator gives empty
// text.
std::string GetToken(std::string_view text, char separator, int n) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t next = text.find(separator, start);
        if (next == std::string_view::npos) return {};
        start = next + 1;
    }
    size_t end = text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

std::string AttributeText(const xml::Node& node) {
    // A null node or any node other than an attribute gives empty text.
    return node && node.NodeType() == xml::TNodeType::ntAttribute ? node.Text() : std::string();
}

// ---- Folders and message texts --------------------------------------------------------------

std::string LangFolder(TDesignType designType) {
    std::string path, ui;
    if (designType == TDesignType::dtServer) {
        TOrvaneIniS ini;
        path = ini.ServerPath;
        ui = ini.UICodePage;
    } else {
        TOrvaneIniC ini;
        path = ini.ClientPath;
        ui = ini.UICodePage;
    }
    rtl::TStringList codes;
    // Maps code pages to language codes as name=value lines. "950" gives "CHT", and an unlisted
    // page such as 1252 gives empty text.
    codes.SetText("936=CHS\r\n950=CHT\r\n437=ENG");
    const std::string code = ui.empty() ? std::string() : codes.Values(ui);
    // Without an installation path a folder would be taken relative to the working folder.
    if (code.empty() || path.empty()) return {};
    const std::string folder =
        win::IncludeTrailingPathDelimiter(path) + "MultiLanguage" + "/" + code + "/";
    // An existing folder is required; otherwise a package is looked for under its bare name.
    return win::DirectoryExists(folder) ? folder : std::string();
}

std::string LookupLangText(TDesignType designType, const std::string& className,
                           const std::string& messageName, const std::string& def) {
    // Any missing file, parse failure or lookup error returns def. The path "//name/@Msg" takes
    // the first match.
    try {
        const std::string file = LangFolder(designType) + className + ".Lng";
        if (!win::FileExists(file)) return def;
        xml::Document doc = xml::Document::Create();
        if (!doc.Load(file)) return def;
        xml::Node n = doc.SelectSingleNode(rtl::Format("//%s/@%s", messageName.c_str(), "Msg"));
        return n ? n.Text() : def;
    } catch (const std::exception&) {
        return def;
    }
}
