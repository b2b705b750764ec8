#!/usr/bin/env bash
# The real program under Xvfb with a named pipe (FIFO) where the results file should be: quitting
# after a question shows the error box at once instead of hanging, the window stays, the FIFO is
# left as it was, and once it is gone the quit button saves the line and ends the program.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
desktop_start

# How long the error box may take to show, in tenths of a second: a save over a FIFO that
# waited for a writer would never show it.
BOX_TIMEOUT_TENTHS=50

# Prints the id of the program's visible window that is not the main window, waiting for it.
error_box() {
  local tries=$BOX_TIMEOUT_TENTHS id
  while ((tries-- > 0)); do
    id=$(app_windows | awk '$2 != "640x480" {print $1; exit}')
    if [[ -n $id ]]; then echo "$id"; return 0; fi
    kill -0 "$APP_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

folder=$ENV_DIR/home/Solfanterra
results=$folder/$'R\xc3\xa9sultats.txt'
mkdir -p "$folder" && mkfifo "$results" || fail "cannot make the FIFO"

app_start
window=$(app_window_of_size 640x480) ||
  fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
press_at "$window" 130 454   # the question button
sleep 0.5
press_at "$window" 620 460   # the quit button: the save meets the FIFO

box=$(error_box) || fail "no error box within $((BOX_TIMEOUT_TENTHS / 10)) s: $(app_windows)"
sleep 0.3
screenshot "$ENV_DIR/error_box.png"   # to look at: run with ENV_KEEP=1
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended instead of keeping its window"
[[ -p $results ]] || fail "the FIFO was replaced or removed"

xdotool key --clearmodifiers Return
for _ in $(seq 30); do
  [[ -z $(app_windows | awk '$2 != "640x480"') ]] && break
  sleep 0.1
done
[[ -z $(app_windows | awk '$2 != "640x480"') ]] || fail "the error box did not close on Return"
window=$(app_window_of_size 640x480) || fail "the main window is gone after the error box"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after the error box"

rm "$results"
# The pointer is still on the quit button, and a --sync move to where it stands would wait.
xdotool mousemove 0 0
press_at "$window" 620 460   # quit again, the path fixed
app_wait_end 10 || fail "the program did not end after the second quit"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
[[ -f $results ]] || fail "no results file after the second quit"
shown=$(cat -A "$results")
[[ $(head -n 1 "$results") == $'R\xe9sultat des tests\r' ]] || fail "no header: $shown"
[[ $(grep -c $'\r$' "$results") -eq 2 ]] || fail "expected the header and one line: $shown"
grep -q 'Questions: 1, ' "$results" || fail "the line does not count the question: $shown"
leftovers=$(find "$folder" -name '*.tmp-*' | wc -l)
[[ $leftovers -eq 0 ]] || fail "temporary files were left: $(ls -A "$folder")"
echo "PASS"
