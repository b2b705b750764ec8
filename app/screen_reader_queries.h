#pragma once
// Screen readers ask the program, over the accessibility bus, what each control is, says and
// shows, one question at a time. A playing metre holds the thread for a whole note between two
// message processings, so a screen reader would fall seconds behind the pupil's keys; these
// questions are answered while the thread waits instead.

namespace battues {

// Answers the questions screen readers asked meanwhile, and handles nothing else: no key, no
// press, no timer, and no action (a press asked for over the bus waits, as a click would, for
// the next message processing). Returns false, having done nothing, when no screen reader
// listens.
bool answerScreenReaderQueries();

}  // namespace battues
