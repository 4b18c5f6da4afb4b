/*
 * Parses script text into checked TScriptLine records. ParseScript reads line by line, skips blank
 * and '#' lines, and splits each remaining line with SplitScriptLine. It lower-cases the command
 * and checks the word count against the ScriptCommands table, with extra checks for "keys" and
 * "expect". ParseScriptKey validates brace words and is also used by the runner to map keys. Every
 * problem raises EScriptError carrying the 1-based line.
 */
#include "suite/shell/Script.h"

#include "platform/rtl/SysUtils.h"

#include <cctype>
#include <sstream>

namespace shell {

// what() carries the "line N: " prefix, while Reason keeps the bare text for callers that format
// the line their own way.
EScriptError::EScriptError(int line, const std::string& reason)
    : std::runtime_error("line " + std::to_string(line) + ": " + reason), FLine(line),
      FReason(reason) {}

// The table is built once on first call. A MaxArgs of -1 leaves the count unbounded above, as for
// keys and echo.
const std::vector<TScriptCommand>& ScriptCommands() {
    static const std::vector<TScriptCommand> commands = {
        {"login", 2, 3, "login <user> <password> [<company>]"},
        {"programs", 0, 0, "programs"},
        {"open", 1, 1, "open <program>"},
        {"set", 2, 2, "set <control> <text>"},
        {"keys", 2, -1, "keys <control> <key or text>..."},
        {"press", 1, 1, "press <button>"},
        {"cell", 3, 3, "cell <grid> <row> <column>"},
        {"answer", 1, 1, "answer <button>"},
        {"pick", 1, 1, "pick <text>"},
        {"expect", 2, 3,
         "expect dialog <text> | expect value <control> <text> | "
         "expect state <run state> | expect jobs <count>"},
        {"jobs", 0, 0, "jobs"},
        {"monitor", 0, 0, "monitor"},
        {"cancel", 1, 1, "cancel <job number>"},
        {"screenshot", 1, 2, "screenshot <file.png> [<window>]"},
        {"wait", 1, 1, "wait <milliseconds>"},
        {"close", 0, 1, "close [<program> | monitor | shell]"},
        {"echo", 0, -1, "echo <text>..."},
    };
    return commands;
}

bool ParseScriptKey(const std::string& word, TScriptKey& key) {
    static const char* const names[] = {"tab",  "enter",     "esc",   "escape", "up",   "down",
                                        "left", "right",     "home",  "end",    "pgup", "pgdn",
                                        "del",  "backspace", "space", "insert"};
    // At least one character must sit between the braces, so "{}" is never a key.
    if (word.size() < 3 || word.front() != '{' || word.back() != '}') return false;
    std::string name = rtl::LowerCase(word.substr(1, word.size() - 2));
    key = TScriptKey();
    // Each pass strips one leading modifier. For example, "ctrl+shift+f10" sets Ctrl and leaves
    // "shift+f10", then sets Shift and leaves "f10", then stops. Repeating a modifier is rejected.
    for (;;) {
        bool* flag = name.rfind("ctrl+", 0) == 0    ? &key.Ctrl
                     : name.rfind("alt+", 0) == 0   ? &key.Alt
                     : name.rfind("shift+", 0) == 0 ? &key.Shift
                                                    : nullptr;
        if (!flag) break;
        if (*flag) return false; // the same modifier twice
        *flag = true;
        // The prefix matched at position 0 ends in the first '+', so erasing through it removes
        // exactly that prefix.
        name.erase(0, name.find('+') + 1);
    }
    key.Base = name;
    // A single character must be a letter or digit. "{ctrl++}" leaves "+" and fails.
    if (name.size() == 1) return std::isalnum(static_cast<unsigned char>(name[0])) != 0;
    for (const char* k : names)
        if (name == k) return true;
    // Only f1 to f12 exactly as written match, so "f0", "f13" and "f01" are rejected.
    for (int f = 1; f <= 12; ++f)
        if (name == "f" + std::to_string(f)) return true;
    return false;
}

bool IsScriptKey(const std::string& word) {
    TScriptKey key;
    return ParseScriptKey(word, key);
}

// Blanks are space, tab and CR, so CRLF files split cleanly. Inside quotes a backslash escapes
// only a quote or a backslash; any other backslash is kept as typed. An empty pair of quotes gives
// an empty word.
std::vector<std::string> SplitScriptLine(const std::string& text, int line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        if (i >= text.size()) break;
        std::string word;
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\'))
                    word += text[i++];
                else
                    word += c;
            }
            if (!closed) throw EScriptError(line, "the quote opened here is not closed");
            // E.g. "ab"cd is refused rather than read as one word.
            if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                throw EScriptError(line, "a blank must follow a closing quote");
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                word += text[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<TScriptLine> ParseScript(const std::string& text) {
    std::vector<TScriptLine> out;
    std::istringstream in(text);
    std::string raw;
    // The counter advances on skipped lines too, so reported numbers match the file.
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string trimmed = rtl::Trim(raw);
        // A '#' counts only as the first non-blank character; later on a line it is an ordinary
        // word. Blank lines are skipped here, so words[0] below exists.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        std::vector<std::string> words = SplitScriptLine(raw, line);
        TScriptLine l;
        l.Line = line;
        l.Command = rtl::LowerCase(words[0]);
        l.Args.assign(words.begin() + 1, words.end());
        const TScriptCommand* command = nullptr;
        for (const TScriptCommand& s : ScriptCommands())
            if (l.Command == s.Name) command = &s;
        if (!command) throw EScriptError(line, "unknown command '" + words[0] + "'");
        const int n = int(l.Args.size());
        // The message reads, for example, "'open' takes 1 words, not 2 (usage: open <program>)".
        // For keys it reads "2 to any number of".
        if (n < command->MinArgs || (command->MaxArgs >= 0 && n > command->MaxArgs))
            throw EScriptError(
                line, "'" + l.Command + "' takes " +
                          (command->MinArgs == command->MaxArgs
                               ? std::to_string(command->MinArgs)
                               : std::to_string(command->MinArgs) + " to " +
                                     (command->MaxArgs < 0 ? std::string("any number of")
                                                           : std::to_string(command->MaxArgs))) +
                          " words, not " + std::to_string(n) + " (usage: " + command->Usage + ")");
        // The first argument is the control and is not checked. Brace words must be known keys;
        // other words are text to type, and "{}" (size 2) is typed as text.
        if (l.Command == "keys")
            for (size_t i = 1; i < l.Args.size(); ++i) {
                const std::string& w = l.Args[i];
                if (w.size() > 2 && w.front() == '{' && w.back() == '}' && !IsScriptKey(w))
                    throw EScriptError(line, "unknown key " + w + " (docs/shell.md lists them)");
            }
        // The table allows 2 or 3 words for expect; this narrows it to 3 for value and 2 for the
        // others. The lower-cased kind is stored back so the runner can compare it exactly.
        if (l.Command == "expect") {
            const std::string what = rtl::LowerCase(l.Args[0]);
            const int want = what == "value" ? 3 : 2;
            if (what != "dialog" && what != "value" && what != "state" && what != "jobs")
                throw EScriptError(line, "expect what? '" + l.Args[0] +
                                             "' (dialog, value, state or jobs)");
            if (n != want) throw EScriptError(line, "usage: " + std::string(command->Usage));
            l.Args[0] = what;
        }
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace shell
