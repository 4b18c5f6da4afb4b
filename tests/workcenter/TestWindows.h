// Scripted pickers for the work center's tests: each records what it was asked and answers
// what the test put in its script.
#pragma once

#include "suite/workcenter/LookupWindows.h"

#include <optional>

namespace wctest {

struct TWindowScript {
    std::vector<std::size_t> LookupAnswer; // row indexes the lookup window answers
    std::string DayAnswer, PhraseAnswer;
    // What the last call of each window was given.
    std::optional<workcenter::TLookupRequest> Lookup;
    std::string DayCaption, DayInitial, PhraseCaption;
    std::vector<std::string> Phrases;
    int Calls = 0;
};

// The script the three functions follow; reset by every test's fixture.
TWindowScript& Script();

} // namespace wctest
