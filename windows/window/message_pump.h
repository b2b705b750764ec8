#pragma once
// The program's message handling: the loop that runs until the quit message, and the handling
// of every pending message from inside a handler, where other handlers run nested.

namespace battues::win32 {

// Dispatches every message waiting in the thread's queue, then returns. A quit message met
// there is posted again and ends this handling at once, so that the outer loop sees it.
void processPendingMessages();

// Runs until the quit message; returns its exit code.
int runMessageLoop();

}  // namespace battues::win32
