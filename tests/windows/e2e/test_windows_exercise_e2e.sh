#!/usr/bin/env bash
# The installed program as a pupil uses it, heard through a PulseAudio null sink as Wine plays
# it (WASAPI through winepulse): the question button by mouse; the clicks recorded from the
# sink's monitor are a metre of the catalogue, the one the board then shows given up, in its
# order of pitches; the question given up by keyboard (Escape); Ctrl+Q; the results file's line.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup
env_start_session_bus || fail "no session bus"
env_start_pulse 48000 || fail "no PulseAudio"
rm -f "$(unix_results_file)"

win_app_start
window=$(win_window 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
read -r ox oy < <(window_origin "$window")
env_record_start "$ENV_DIR/sound.wav" || fail "cannot record"
FAIL_RECORDING=$ENV_DIR/sound.wav
record_start=$(date +%s.%N)
press_at "$window" 130 454   # the question button
sleep 4.5
heard_until=$(awk -v a="$(date +%s.%N)" -v b="$record_start" 'BEGIN { printf "%.3f", a - b }')
xdotool key --clearmodifiers Escape   # given up: the board shows the metre asked
sleep 1.5
env_record_stop
screenshot "$ENV_DIR/given_up.png"
cell=$(highlighted_cell "$ENV_DIR/given_up.png" "$ox" "$oy")
[[ -n $cell ]] || fail "no cell shows the highlight after Escape"
mapfile -t clicks < <(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$ENV_DIR/sound.wav" 0 "$heard_until")
((${#clicks[@]} >= 3)) || fail "only ${#clicks[@]} clicks heard in 4.5 s: ${clicks[*]}"
problem=$(pitches_against_cycle "$cell" "${clicks[@]}") || fail "$problem"
note "metre $cell heard: ${#clicks[@]} clicks: ${clicks[*]}"

xdotool key --clearmodifiers ctrl+q
app_wait_end 15 || fail "the program did not end after Ctrl+Q"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
grep -aq "Questions: 1, Justes: 0, Fausses: 0, Abandons: 1" "$(unix_results_file)" ||
  fail "unexpected results: $(od -c "$(unix_results_file)" | head)"
echo "PASS"
