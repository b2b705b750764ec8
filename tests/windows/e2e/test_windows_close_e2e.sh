#!/usr/bin/env bash
# The installed program closed by Windows while its first question still plays: taskkill
# (WM_CLOSE to its windows) and the session's end (wineboot's WM_QUERYENDSESSION and
# WM_ENDSESSION, as a logout or a shutdown sends them) each write the exercise's line once, and
# the program ends. With a folder at the results file's place, taskkill leaves the window open
# with its error, the session's end is refused with the error shown, and once the place is free
# again taskkill writes the line.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup
env_start_session_bus || fail "no session bus"
env_start_pulse 48000 || fail "no PulseAudio"
results=$(unix_results_file)

# Starts the program and asks a question, which then plays for seconds.
start_and_ask() {
  win_app_start
  window=$(win_window 640x480) || fail "$1: the main window did not appear: $(cat "$ENV_DIR/app.log")"
  # Away before and after: press_at's move waits some 15 s for a pointer already where it goes,
  # here and in the next test.
  xdotool mousemove 0 0
  press_at "$window" 130 454
  xdotool mousemove 0 0
  sleep 1
}

# The results file holds one line: the open question's exercise, with no grade yet.
one_line_written() {
  /usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/check_results_file.py" "$results" \
    "Questions: 1, Justes: 0, Fausses: 0, Abandons: 0" 21 '.+' '\d+([.,]\d+)?' ||
    fail "$1: unexpected results file: $(od -c "$results" | head -20)"
}

ended_by() {
  app_wait_end 15 || fail "$1: the program did not end"
  [[ $APP_STATUS -eq 0 ]] || fail "$1: exit code $APP_STATUS"
}

close_message() { wine taskkill /IM battues.exe >"$ENV_DIR/taskkill.log" 2>&1; }
# The session's end alone: --shutdown keeps wineboot from starting the prefix's system again.
# Its trace tells whether it had to end the program itself once WM_ENDSESSION was answered.
end_session() { WINEDEBUG=trace+wineboot wine wineboot --end-session --shutdown >"$ENV_DIR/wineboot.log" 2>&1; }

rm -rf "$results"
start_and_ask taskkill
close_message || fail "taskkill failed: $(cat "$ENV_DIR/taskkill.log")"
ended_by taskkill
one_line_written taskkill

rm -f "$results"
start_and_ask "the session's end"
end_session || fail "the session's end was refused: $(cat "$ENV_DIR/wineboot.log")"
ended_by "the session's end"
# Ended from outside, the program could still be tearing its sound down, and now and then
# crashed there: it ends itself before answering.
! grep -q "terminating process" "$ENV_DIR/wineboot.log" ||
  fail "the session's end had to terminate the program: $(grep -v '^ALSA' "$ENV_DIR/wineboot.log" | tail -5)"
one_line_written "the session's end"
grep -q "^battues: the session is ending: the exercise's line was written to the results file" \
  "$ENV_DIR/app.log" || fail "standard error did not tell the line: $(cat "$ENV_DIR/app.log")"

rm -f "$results"
mkdir -p "$results"
start_and_ask "a folder at the file's place"
close_message || fail "taskkill failed: $(cat "$ENV_DIR/taskkill.log")"
win_window '!640x480' >/dev/null || fail "no error box after taskkill"
kill -0 "$APP_PID" 2>/dev/null && win_window 640x480 >/dev/null || fail "taskkill's failed save closed the window"
win_dismiss_box || fail "cannot dismiss the error box"
sleep 0.5
! end_session || fail "the session's end was not refused when the save failed"
grep -q "^battues: the session is ending: the exercise's line could not be written: Ne peut " "$ENV_DIR/app.log" ||
  fail "standard error did not tell the failure: $(cat "$ENV_DIR/app.log")"
win_window '!640x480' >/dev/null || fail "no error box after the refused session's end"
kill -0 "$APP_PID" 2>/dev/null && win_window 640x480 >/dev/null || fail "the refused session's end closed the window"
win_dismiss_box || fail "cannot dismiss the second error box"
[[ -d $results && -z $(ls -A "$results") ]] || fail "something was written in the folder's place"
rmdir "$results"
close_message || fail "taskkill failed: $(cat "$ENV_DIR/taskkill.log")"
ended_by "taskkill once the place is free"
one_line_written "taskkill once the place is free"
echo "PASS"
