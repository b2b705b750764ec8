#!/usr/bin/env bash
# The exercise by keyboard with the real program under Xvfb: Space asks, a Space while the
# metre plays replays it instead of quitting, the arrows show the focus frame, Return answers
# with its cell, Escape gives up when the answer was wrong, and Ctrl+Q quits with the save.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
desktop_start
export LC_ALL=C

# Pixels of a 100 x 80 cell area that the focus frame may cover.
frame_pixels_allowed=400
focus_blue="0,102,255"

app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
read -r ox oy < <(window_origin "$window")
xdotool mousemove --sync $((ox + 320)) $((oy + 2))
xdotool windowfocus --sync "$window" 2>/dev/null
keys() { xdotool key --delay 150 "$@"; }

keys space          # a question
sleep 0.8
keys space          # while it plays: the loudspeaker replays it (the quit button never has the focus)
sleep 0.8
kill -0 "$APP_PID" 2>/dev/null || fail "a Space while the metre played ended the program"
keys Right          # the focus frame appears on cell 1
# While the metre plays, a key waits for the message processing after the next note (up to
# 1.35 s at the slowest tempo).
framed=0
for _ in $(seq 20); do
  sleep 0.15
  screenshot "$ENV_DIR/frame.png"
  if [[ $(pixel_of "$ENV_DIR/frame.png" $((ox + 10 + 3)) $((oy + 17 + 40))) == "$focus_blue" ]]; then
    framed=1
    break
  fi
done
((framed)) || fail "no focus frame left of cell 1"
keys Return         # answers with cell 1
sleep 2
screenshot "$ENV_DIR/answered.png"
cell=$(highlighted_cell "$ENV_DIR/answered.png" "$ox" "$oy" "$frame_pixels_allowed")
if [[ $cell == 1 ]]; then
  expected="Questions: 1, Justes: 1, Fausses: 0, Abandons: 0"
else
  [[ -z $cell ]] || fail "highlight over cell $cell after answering with cell 1"
  keys Escape       # wrong: give up
  sleep 2
  screenshot "$ENV_DIR/given_up.png"
  cell=$(highlighted_cell "$ENV_DIR/given_up.png" "$ox" "$oy" "$frame_pixels_allowed")
  [[ -n $cell ]] || fail "no highlight after Escape"
  expected="Questions: 1, Justes: 0, Fausses: 1, Abandons: 1"
fi
note "metre asked: $cell"
keys Escape Return q  # none of these quits
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "a key other than Ctrl+Q ended the program"
keys ctrl+q
app_wait_end 10 || fail "Ctrl+Q did not end the program"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
results=$ENV_DIR/home/Solfanterra/$'R\xc3\xa9sultats.txt'
grep -a -q "$expected" "$results" 2>/dev/null || fail "expected \"$expected\": $(cat -A "$results" 2>&1)"
echo "PASS"
