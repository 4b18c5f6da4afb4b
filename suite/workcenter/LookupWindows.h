// The work center's pickers: the lookup window over a catalogue, the calendar date picker and
// the phrase picker. Each is a form run modally, so a GUI process shows a real window and a
// headless one goes through the interaction seam (the scripted responder drives the form).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace workcenter {

struct TLookupColumn {
    std::string Name;    // the catalogue's column name
    std::string Caption; // the title the user reads
    int Width = 0;       // in characters; 0: from the contents
    bool RightAlign = false;
};

struct TLookupRequest {
    std::string Caption; // the window title
    std::vector<TLookupColumn> Columns;
    std::vector<std::vector<std::string>> Rows; // display texts, one per column
    bool MultiSelect = false;
    std::string InitialFilter; // typed into the search box when the window opens
    std::size_t KeyColumn = 0; // the column whose text the filter matches first
};

// The chosen rows as indexes into request.Rows, in the order they are listed; empty when the
// user cancelled.
std::vector<std::size_t> ShowLookupWindow(const TLookupRequest& request);

// A calendar: answers the chosen day as "YYYYMMDD", or "" when cancelled. initial is
// "YYYYMMDD" (or "" for today).
std::string ShowInputDayWindow(const std::string& caption, const std::string& initial);

// Answers the chosen phrase, or "" when cancelled.
std::string ShowPhraseWindow(const std::string& caption, const std::vector<std::string>& phrases);

} // namespace workcenter
