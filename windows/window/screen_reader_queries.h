#pragma once
// Screen readers ask the program, through Windows' accessibility interface, what each control
// is, says and shows: WM_GETOBJECT sent from their process, then their calls on the objects,
// which COM brings to the GUI thread as messages to a window of its own. A playing metre holds
// the thread for a whole note between two message handlings, so a screen reader would fall
// behind the pupil's keys; these questions are answered while the thread waits instead.

namespace battues::win32 {

// Answers the questions screen readers asked meanwhile, and handles nothing else: no key, no
// press, no paint, no timer (a press asked for by a screen reader is posted, and waits for the
// next message handling as a click would). Returns false, having done nothing, when Windows
// says that no screen reader runs.
bool answerScreenReaderQueries();

// Whether Windows says that a screen reader runs (each one sets the flag while it runs).
bool screenReaderRuns();

}  // namespace battues::win32
