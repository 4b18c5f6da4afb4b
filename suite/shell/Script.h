// The shell's script language (docs/shell.md): one command per line, words separated by blanks,
// "double quotes" around a word with blanks (\" and \\ inside), "#" starts a comment line.
// Parsing checks every line before anything runs, so a script with an unknown command or a
// wrong number of words stops before it has done anything.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace shell {

struct TScriptLine {
    int Line = 0; // 1-based, as an editor shows it
    std::string Command;
    std::vector<std::string> Args;
};

// A script that cannot run or did not finish: the line and the reason.
class EScriptError : public std::runtime_error {
public:
    EScriptError(int line, const std::string& reason);
    int Line() const { return FLine; }
    const std::string& Reason() const { return FReason; }

private:
    int FLine;
    std::string FReason;
};

struct TScriptCommand {
    const char* Name;
    int MinArgs, MaxArgs; // -1: any number
    const char* Usage;
};
// Every command the language knows, in the order docs/shell.md lists them.
const std::vector<TScriptCommand>& ScriptCommands();

// A key of "keys" in braces: any of "Ctrl+", "Alt+", "Shift+" (in any order, without regard to
// case) before a named key ("Tab", "Enter", "F2", "PgUp", ...), a letter or a digit:
// "{Ctrl+Alt+V}", "{Shift+F10}", "{Ctrl+PgDn}". Base is the key's name in lower case.
struct TScriptKey {
    std::string Base;
    bool Ctrl = false, Alt = false, Shift = false;
};
bool ParseScriptKey(const std::string& word, TScriptKey& key);
// Whether a word names a key the language knows. Words without braces are text to type.
bool IsScriptKey(const std::string& word);

// Splits one line into words; throws EScriptError (with line) for an unterminated quote.
std::vector<std::string> SplitScriptLine(const std::string& text, int line);

// Parses a whole script; throws EScriptError for the first line that is not a known command
// with an acceptable number of words.
std::vector<TScriptLine> ParseScript(const std::string& text);

} // namespace shell
