/*
 * Defines the three work-center window functions for the test program. Instead of showing a
 * window, each one counts the call, stores its arguments in the one shared script and returns the
 * answer the test put there.
 */
#include "tests/workcenter/TestWindows.h"

namespace wctest {

// A function-local static is created on first use, and the fixture clears it by assignment.
TWindowScript& Script() {
    static TWindowScript script;
    return script;
}

} // namespace wctest

namespace workcenter {

std::vector<std::size_t> ShowLookupWindow(const TLookupRequest& request) {
    wctest::TWindowScript& s = wctest::Script();
    ++s.Calls;
    s.Lookup = request;
    return s.LookupAnswer;
}

std::string ShowInputDayWindow(const std::string& caption, const std::string& initial) {
    wctest::TWindowScript& s = wctest::Script();
    ++s.Calls;
    s.DayCaption = caption;
    s.DayInitial = initial;
    return s.DayAnswer;
}

std::string ShowPhraseWindow(const std::string& caption, const std::vector<std::string>& phrases) {
    wctest::TWindowScript& s = wctest::Script();
    ++s.Calls;
    s.PhraseCaption = caption;
    s.Phrases = phrases;
    return s.PhraseAnswer;
}

} // namespace workcenter
