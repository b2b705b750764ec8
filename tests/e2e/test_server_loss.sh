#!/usr/bin/env bash
# The sound server (BATTUES_SOUND_SERVER names it) is killed in the middle of a question of the
# real program. The exercise goes on silently: the question is given up, and the program neither
# hangs nor fills the terminal. A server is started again; the next question sounds, and what is
# heard is that question's metre alone, from its first click: none of the first question's
# clicks, queued when the server died, come back, nor the rest of the one sounding then.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
server=${BATTUES_SOUND_SERVER:-pulseaudio}
desktop_start
export LC_ALL=C
first_click_within_s=0.5   # a click heard later than this after the press is not the first one
grid_slack_s=0.015         # how far an onset may be off the metre's grid of units

clicks_in() {  # clicks of a recording between two offsets in seconds, "onset note" lines
  /usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$@"
}
since() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
# The cell shown as the answer after STOP, looked for until `answer_within_s` after the press:
# the press is taken at the message processing after the note that sounds (a metre's unit may be
# over a second), and a look at the board's 30 cells takes a few seconds itself.
answer_within_s=12
answer_after_stop() {
  local shot=$1 cell="" started=$SECONDS
  sleep 1
  while :; do
    screenshot "$shot"
    cell=$(highlighted_cell "$shot" "$ox" "$oy")
    if [[ -n $cell ]] || ((SECONDS - started >= answer_within_s)); then break; fi
    sleep 0.5
  done
  [[ -n $cell ]] && note "the answer seen $((SECONDS - started)) s after STOP" >&2
  echo "$cell"
}

export BATTUES_SOUND_LOG=1  # printed if the test fails
app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
read -r ox oy < <(window_origin "$window")

# Question 1, heard for a while, then the server dies under it.
env_record_start "$ENV_DIR/before.wav" || fail "cannot record"
FAIL_RECORDING=$ENV_DIR/before.wav
press_at "$window" 130 454
sleep 1.6
env_record_stop
env_stop_sound_server
note "$server killed"
sleep 2
kill -0 "$APP_PID" 2>/dev/null || fail "the program died with the sound server"
press_at "$window" 83 454   # STOP: the question is given up
first=$(answer_after_stop "$ENV_DIR/given_up.png")
[[ -n $first ]] || fail "the exercise did not go on without a server: no answer shown within ${answer_within_s} s of STOP"
mapfile -t heard < <(clicks_in "$ENV_DIR/before.wav")
((${#heard[@]} >= 2)) || fail "question 1 was not heard before the server died: ${heard[*]}"
problem=$(pitches_against_cycle "$first" "${heard[@]}") || fail "question 1 (metre $first): $problem"
note "question 1, metre $first: ${#heard[@]} clicks before the loss"

# A server again; question 2 must be heard from its own first click.
env_start_sound_server "$server" 48000 || fail "$server did not start again"
sleep 3  # as a pupil would: the desktop had its sound back a moment before the next question
env_record_start "$ENV_DIR/after.wav" || fail "cannot record"
FAIL_RECORDING=$ENV_DIR/after.wav
pressed=$(env_record_offset)
press_at "$window" 130 454
sleep 3
stopped=$(env_record_offset)
press_at "$window" 83 454
second=$(answer_after_stop "$ENV_DIR/second.png")
env_record_stop
[[ -n $second ]] || fail "no answer shown within ${answer_within_s} s of STOP on question 2"

# What the recording held when the button was pressed: a click starting at that very sample
# or later came after the press.
mapfile -t early < <(clicks_in "$ENV_DIR/after.wav" 0 "$pressed" | awk -v p="$pressed" '$1 < p')
((${#early[@]} == 0)) || fail "clicks before question 2 was asked: ${early[*]} (pressed at $pressed s)"
mapfile -t heard < <(clicks_in "$ENV_DIR/after.wav" "$pressed" "$stopped")
((${#heard[@]} >= 3)) || fail "question 2 was not heard after the server came back: ${heard[*]}"
first_onset=${heard[0]%% *}
awk -v t="$first_onset" -v p="$pressed" -v w="$first_click_within_s" 'BEGIN { exit !(t - p <= w) }' ||
  fail "question 2's first click came $(since "$first_onset" "$pressed") s after the press"
# From its second click on, what is heard is the metre itself, counted against its grid: a
# stale click of question 1 would come first, ahead of question 2's own first click, and push
# that one off its place. The very first click is timed, and must not come early on that grid:
# the rest of a note of question 1, had it resumed with the new stream, would start with the
# stream, ahead of question 2's first note (and the finder, which parts clicks by 150 ms,
# would report it in that note's place). Its pitch is not read: under PipeWire, the first
# stream after the server came back sometimes loses its first milliseconds, and its pitch then
# reads wrong (and its onset comes late).
read -r -a cycle < <(cycle_of "$second")
for ((i = 1; i < ${#heard[@]}; i++)); do
  expected=${cycle[$((i % ${#cycle[@]}))]}
  [[ ${heard[i]#* } == "$expected" ]] ||
    fail "question 2 (metre $second): click $i is note ${heard[i]#* }, expected $expected (clicks: ${heard[*]})"
done
onsets=$(printf '%s\n' "${heard[@]:1}" | awk '{print $1}' | xargs)
/usr/bin/python3 - "$second" "$grid_slack_s" "$first_onset" $onsets <<'PY' || fail "question 2's clicks are off its metre's grid: $first_onset $onsets"
import sys
patterns = ("11 1313 1312 1213 131313 121213 131212 131312 121313 11111111 13121212 12121213 "
            "13121213 12121313 13131312 2131 3121 212121 3131 312121 212131 21212121 313121 "
            "213131 313131 31212121 21212131 21213131 31313121 31313131").split()
metre, slack, first, onsets = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), [float(x) for x in sys.argv[4:]]
pattern = patterns[metre - 1]
units = [int(pattern[j + 1]) for j in range(0, len(pattern) - 1, 2) for _ in range(int(pattern[j]))]
steps = [units[(i + 1) % len(units)] for i in range(len(onsets) - 1)]  # from the second click
unit = (onsets[-1] - onsets[0]) / sum(steps)
place = 0
for i, onset in enumerate(onsets):
    if abs(onset - (onsets[0] + place * unit)) > slack:
        sys.exit(f"click {i} at {onset:.3f} s is {onset - onsets[0] - place * unit:+.3f} s off the grid")
    if i < len(steps):
        place += steps[i]
first_due = onsets[0] - units[0] * unit
if first < first_due - slack:
    sys.exit(f"the first click at {first:.3f} s is {first_due - first:.3f} s ahead of its place on the grid")
PY
note "question 2, metre $second: ${#heard[@]} clicks, the first $(since "$first_onset" "$pressed") s after the press"

grep -q "ALSA" "$ENV_DIR/app.log" && fail "ALSA errors on the terminal: $(grep -c ALSA "$ENV_DIR/app.log") lines"
press_at "$window" 620 460
app_wait_end 10 || fail "the program did not end after the quit button"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
echo "PASS"
