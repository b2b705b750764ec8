#pragma once
// What a screen reader hears from the program, for tests/windows/msaa_reader.cpp: Windows'
// accessibility events (alerts, focus moves, name changes) of the program's window, each read
// back at once as a screen reader reads it, with the time Windows gave it; and keys pressed
// as the keyboard sends them, timed on the same clock.

#include <windows.h>

#include <string>
#include <vector>

namespace battues::testing {

// Turns the hook on for every process's events (the program may not run yet). Lines are
// printed as they come:
//   event | <ms> | alert, focus or name | <name> | <description>
void listenToProgramEvents();
void stopListening();

// A key and when to press it, in ms after the first key's turn.
struct TimedKey {
    WORD key;
    std::string label;
    DWORD after_ms;
};
// "SPACE@0,RIGHT@1500,CTRLQ@4000": SPACE, RETURN, ESCAPE, the arrows, F1, a letter or CTRLQ;
// empty on an unknown name.
std::vector<TimedKey> parseKeys(const std::string& list);

// Handles the events for `ms` milliseconds, pressing `keys` at their times meanwhile (each
// printed as "key | <ms> | <label>" when pressed).
void pumpFor(DWORD ms, const std::vector<TimedKey>& keys);

}  // namespace battues::testing
