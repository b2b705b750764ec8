#pragma once
// What the thread does while a playing metre holds it between two notes: the arrow keys the
// pupil pressed meanwhile move the board's frame at once (and tell screen readers so), and
// screen readers' questions are answered. A press, Return, Escape, R or Space still waits for
// the next full message handling, after the sounding note, as the exercise's timing wants.

namespace battues::win32 {

// Takes the arrow presses that come first among the thread's pending keys and handles them,
// passing over the releases and characters of keys already handled. It stops at the first
// other key: an arrow pressed after a Return waits with it, so Return still answers with the
// cell the frame had when Return was pressed. Returns whether it handled any arrow.
bool takeLeadingArrowKeys();

// The clock's task during every wait: the leading arrows, then the screen readers' questions.
// Always true, so that it runs all through the wait (an arrow may come at any moment).
bool serveDuringWait();

}  // namespace battues::win32
