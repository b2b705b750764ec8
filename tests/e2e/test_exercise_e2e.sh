#!/usr/bin/env bash
# A pupil's exercise with the real program under Xvfb and a null sink of the sound server that
# BATTUES_SOUND_SERVER names (PulseAudio by default): press the question button, hear the metre
# (clicks counted, pitches told apart), press a cell while it plays, give up if that was wrong,
# see the highlight over the metre asked and the scoreboard change, quit; the results file then
# holds its header and the exercise's line.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
desktop_start
export LC_ALL=C

export BATTUES_SOUND_LOG=1  # printed if the test fails
app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
read -r ox oy < <(window_origin "$window")
sleep 0.3
screenshot "$ENV_DIR/start.png"

env_record_start "$ENV_DIR/sound.wav" || fail "cannot record"
FAIL_RECORDING=$ENV_DIR/sound.wav
press_at "$window" 130 454   # the question button
sleep 4.2
# Where the recording stands at the board press, give or take what the recorder has not yet
# written: the stretch measured ends at most that little before the press, never after it, so
# the jingle of a right answer to a short metre cannot fall inside it.
heard_until=$(env_record_offset)
press_at "$window" 60 57     # cell 1
sleep 1.2
screenshot "$ENV_DIR/after_press.png"
cell=$(highlighted_cell "$ENV_DIR/after_press.png" "$ox" "$oy")
gave_up=0
if [[ -z $cell ]]; then
  press_at "$window" 83 454  # wrong: STOP
  gave_up=1
  sleep 1.2
  screenshot "$ENV_DIR/after_stop.png"
  cell=$(highlighted_cell "$ENV_DIR/after_stop.png" "$ox" "$oy")
fi
env_record_stop
[[ -n $cell ]] || fail "no cell shows the highlight"
note "metre asked: $cell (given up: $gave_up)"
if ((gave_up == 0)) && [[ $cell != 1 ]]; then fail "highlight over $cell after a press on cell 1"; fi

# The clicks heard before the press are the metre's, in order.
mapfile -t clicks < <(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$ENV_DIR/sound.wav" 0 "$heard_until")
((${#clicks[@]} >= 3)) || fail "only ${#clicks[@]} clicks heard in 4 s: ${clicks[*]}"
problem=$(pitches_against_cycle "$cell" "${clicks[@]}") || fail "$problem"
note "heard ${#clicks[@]} clicks: ${clicks[*]}"
pitches=$(printf '%s\n' "${clicks[@]}" | awk '{print $2}' | sort -u | xargs)
note "pitches told apart: $pitches"

# The scoreboard changed.
convert "$ENV_DIR/start.png" -crop "400x50+$((ox + 220))+$((oy + 422))" +repage "$ENV_DIR/score0.png"
convert "$ENV_DIR/after_press.png" -crop "400x50+$((ox + 220))+$((oy + 422))" +repage "$ENV_DIR/score1.png"
[[ $(compare -metric AE "$ENV_DIR/score0.png" "$ENV_DIR/score1.png" null: 2>&1) != 0 ]] ||
  fail "the scoreboard did not change"

press_at "$window" 620 460
app_wait_end 10 || fail "the program did not end after the quit button"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"

results=$ENV_DIR/home/Solfanterra/$'R\xc3\xa9sultats.txt'
[[ -f $results ]] || fail "no results file"
if ((gave_up)); then counts="Questions: 1, Justes: 0, Fausses: 1, Abandons: 1"; grade=0
else counts="Questions: 1, Justes: 1, Fausses: 0, Abandons: 0"; grade=20; fi
/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/check_results_file.py" "$results" "$counts" "$grade" \
  '\d\d/\d\d/\d\d( \d\d:\d\d:\d\d)?' '[0-9.]+' ||
  fail "unexpected results file: $(od -c "$results" | head -20)"
echo "PASS"
