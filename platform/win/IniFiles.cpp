/*
 * Reads an INI profile once, from a file at construction or from given bytes, into an in-memory
 * list of sections and lines that every later read consults without touching the file again. The
 * file bytes go through detail::DecodeTextFile to Data::Parse. A failed read leaves Data empty
 * with the reason in LoadError, so each read answers its default. Lookups trim and upper-case the
 * section and key and go through two hash indexes that hold the first section and the first key of
 * each name. The line vectors keep the file's order for the listing methods.
 */
#include "platform/win/IniFiles.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/TextFile.h"

#include <unordered_map>

namespace win {

// Sections keeps every section in file order, duplicates included, while SectionIndex points only
// at the first section of each name.
struct TIniFile::Data {
    struct Line {
        std::string Name;  // trimmed; the whole line when it has no "="
        std::string Value; // trimmed, quotes kept
        bool HasValue = false;
    };
    struct Section {
        std::string Name;
        std::vector<Line> Lines;
        std::unordered_map<std::string, size_t> First; // upper-case key -> first line with it
    };
    bool Loaded = false;
    std::string LoadError;
    std::vector<Section> Sections;
    std::unordered_map<std::string, size_t> SectionIndex; // upper-case name -> first section

    // Both lookups trim and upper-case the name just as Parse builds its index keys, so " section
    // " and "SECTION" both find the section parsed from "[Section]".
    const Section* Find(std::string_view name) const {
        auto it = SectionIndex.find(rtl::UpperCase(rtl::Trim(name)));
        return it == SectionIndex.end() ? nullptr : &Sections[it->second];
    }
    const Line* Find(std::string_view section, std::string_view key) const {
        const Section* s = Find(section);
        if (!s) return nullptr;
        auto it = s->First.find(rtl::UpperCase(rtl::Trim(key)));
        return it == s->First.end() ? nullptr : &s->Lines[it->second];
    }

    void Parse(std::string_view text);
};

void TIniFile::Data::Parse(std::string_view text) {
    // Lines before the first section belong to no section and cannot be read. A later section
    // of a name already seen is parsed but never found: the first one wins.
    Section* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = rtl::Trim(text.substr(start, end - start));
        start = end + 1;
        // A CR LF pair ends one line: after a '\r' the following '\n' is skipped as well, so
        // "a\r\nb" gives "a" and "b" with no empty line between them.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;

        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // The name runs to the last "]", so "[A]B]" names the section "A]B", and any text
            // after the last "]" is dropped.
            const size_t close = line.rfind(']');
            if (close != std::string::npos) {
                Sections.push_back(
                    {rtl::Trim(std::string_view(line).substr(1, close - 1)), {}, {}});
                // current points into Sections only until the next push_back, which may move the
                // vector; it is set again right after each push.
                current = &Sections.back();
                SectionIndex.emplace(rtl::UpperCase(current->Name), Sections.size() - 1);
                continue;
            }
            // without its "]" the line is an ordinary line of the section it stands in
        }
        if (!current) continue;
        Line l;
        if (const size_t eq = line.find('='); eq != std::string::npos) {
            l.Name = rtl::Trim(std::string_view(line).substr(0, eq));
            l.Value = rtl::Trim(std::string_view(line).substr(eq + 1));
            l.HasValue = true;
            // emplace keeps an existing entry, so a repeated key still resolves to its first line,
            // while both lines stay in Lines for ReadSection.
            current->First.emplace(rtl::UpperCase(l.Name), current->Lines.size());
        } else {
            l.Name = line;
        }
        current->Lines.push_back(std::move(l));
    }
}

TIniFile::TIniFile(std::string fileName)
    : FFileName(std::move(fileName)), FData(std::make_unique<Data>()) {
    std::string bytes;
    // On failure ReadWholeFile writes the reason into LoadError and Parse does not run, so the
    // profile has no sections and every read answers its default.
    FData->Loaded = detail::ReadWholeFile(FFileName, bytes, &FData->LoadError);
    if (FData->Loaded) FData->Parse(detail::DecodeTextFile(bytes));
}

TIniFile TIniFile::FromText(std::string_view bytes, std::string fileName) {
    // The Tag constructor skips the file read, so FromText never touches the disk, even when
    // fileName names an existing file.
    TIniFile ini(Tag{}, std::move(fileName));
    ini.FData->Loaded = true;
    ini.FData->Parse(detail::DecodeTextFile(bytes));
    return ini;
}

TIniFile::TIniFile(Tag, std::string fileName)
    : FFileName(std::move(fileName)), FData(std::make_unique<Data>()) {}

TIniFile::~TIniFile() = default;
TIniFile::TIniFile(TIniFile&&) noexcept = default;
TIniFile& TIniFile::operator=(TIniFile&&) noexcept = default;

bool TIniFile::Loaded() const {
    return FData->Loaded;
}

const std::string& TIniFile::LoadError() const {
    return FData->LoadError;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    const Data::Line* line = FData->Find(section, key);
    if (!line) return std::string(def);
    // Example: the line key = "a b" stores the value "a b" with its quotes and reads as a b; "a"
    // with only one quote, or a value opening with " and closing with ', keeps its quotes because
    // both ends must match.
    std::string_view v = line->Value;
    // one pair of matching quotes around the value is removed
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    // A missing key is passed on as empty text, so the same StrToIntDef call handles a missing
    // value and an unparsable one.
    return rtl::StrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // ReadString has already stripped the quotes, so "yes" in quotes reads as true; a missing key
    // gives empty text, which matches neither list and answers def.
    const std::string v = rtl::UpperCase(ReadString(section, key, ""));
    if (v == "1" || v == "Y" || v == "YES" || v == "TRUE") return true;
    if (v == "0" || v == "N" || v == "NO" || v == "FALSE") return false;
    return def;
}

bool TIniFile::SectionExists(std::string_view section) const {
    const Data::Section* s = FData->Find(section);
    // A section holding only blank or comment lines has no Lines, so Find locates it but it does
    // not exist here.
    return s && !s->Lines.empty();
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FData->Find(section, key) != nullptr;
}

void TIniFile::ReadSections(rtl::TStrings& out) const {
    out.Clear();
    for (size_t i = 0; i < FData->Sections.size(); ++i) {
        const auto& s = FData->Sections[i];
        // Only the first section of each name is listed: a later duplicate's index entry points at
        // the earlier section, so "[A]" followed by "[a]" lists "A" once.
        if (FData->SectionIndex.at(rtl::UpperCase(s.Name)) == i) out.Add(s.Name);
    }
}

void TIniFile::ReadSection(std::string_view section, rtl::TStrings& out) const {
    out.Clear();
    // Every line is listed in file order, lines without "=" and repeated keys included.
    if (const Data::Section* s = FData->Find(section))
        for (const auto& l : s->Lines)
            out.Add(l.Name);
}

void TIniFile::ReadSectionValues(std::string_view section, rtl::TStrings& out) const {
    out.Clear();
    if (const Data::Section* s = FData->Find(section))
        for (const auto& l : s->Lines)
            out.Add(l.HasValue ? l.Name + "=" + l.Value : l.Name);
}

} // namespace win
