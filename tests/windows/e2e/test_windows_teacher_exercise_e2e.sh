#!/usr/bin/env bash
# A teacher's exercise in the installed program, opened as a double-click opens it: "wine start"
# hands the file to the shell, which runs the .battues association's open command. Three
# metres (2, 3 and 4 regular beats), four questions, each given up: each metre heard (through
# the null sink, as Wine plays it) is one of the three and the board shows it; a press on a
# veiled drawing does nothing; the fifth press asks nothing; Ctrl+Q writes the line, which
# names the exercise. First, a
# bad file given on the command line: its box, then a non-zero exit and nothing written.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup
env_start_session_bus || fail "no session bus"
env_start_pulse 48000 || fail "no PulseAudio"
rm -f "$(unix_results_file)"
asked=(2 5 10)

echo "== a bad file"
bad=$ENV_DIR/mauvais.battues
printf 'nom = "Essai"\nbattues = ["2 temps r\xc3\xa9guliers", "7 temps"]\n' >"$bad"
wine "$WIN_PROGRAM" "$(winepath -w "$bad")" >"$ENV_DIR/bad.out" 2>"$ENV_DIR/bad.log" &
APP_PID=$!
env_track_pid "$APP_PID"
box=$(win_window '!640x480') || fail "no box for the bad file: $(cat "$ENV_DIR/bad.log")"
[[ -z $(xdotool search --onlyvisible --name "^$WIN_TITLE\$" 2>/dev/null | while read -r id; do
  [[ $(window_size "$id") == 640x480 ]] && echo "$id"; done) ]] || fail "the main window opened on a bad file"
grep -qF "ligne 2" "$ENV_DIR/bad.log" || fail "the message does not name the line: $(cat "$ENV_DIR/bad.log")"
win_dismiss_box || fail "no box to dismiss"
app_wait_end 15 || fail "the program did not end after the bad file's box"
((APP_STATUS != 0)) || fail "exit status 0 after a bad file"
[[ ! -e $(unix_results_file) ]] || fail "a bad file wrote the results file"

echo "== a file of three metres and four questions, by its association"
exercise=$ENV_DIR/$'D\xc3\xa9butants.battues'
printf 'nom = "D\xc3\xa9butants"\nbattues = ["2 temps r\xc3\xa9guliers", "3 temps r\xc3\xa9guliers", "4 temps r\xc3\xa9guliers"]\nquestions = 4\n' >"$exercise"
wine start /unix "$exercise" >"$ENV_DIR/app.out" 2>"$ENV_DIR/app.log" || fail "wine start failed"
window=$(win_window 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
read -r ox oy < <(window_origin "$window")
env_record_start "$ENV_DIR/sound.wav" || fail "cannot record"
FAIL_RECORDING=$ENV_DIR/sound.wav
sleep 0.3
starts=() ends=()
for question in 1 2 3 4; do
  starts+=("$(env_record_offset)")
  press_at "$window" 130 454   # the question button
  if ((question == 1)); then
    sleep 1.5
    press_at "$window" 60 57   # cell 1, "1 temps": veiled, nothing happens
    sleep 2.7
  else
    sleep 4.2
  fi
  ends+=("$(env_record_offset)")
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers Escape
  sleep 1.5
  screenshot "$ENV_DIR/question$question.png"
done
starts+=("$(env_record_offset)")
press_at "$window" 130 454   # the fifth press
sleep 2.5
ends+=("$(env_record_offset)")
env_record_stop

for question in 1 2 3 4; do
  shown=$(highlighted_cell "$ENV_DIR/question$question.png" "$ox" "$oy" 200)
  [[ " ${asked[*]} " == *" $shown "* ]] || fail "question $question: the board shows '$shown', not one of ${asked[*]}"
  mapfile -t clicks < <(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$ENV_DIR/sound.wav" \
    "${starts[question - 1]}" "${ends[question - 1]}")
  ((${#clicks[@]} >= 3)) || fail "question $question: only ${#clicks[@]} clicks in 4 s: ${clicks[*]}"
  problem=$(pitches_against_cycle "$shown" "${clicks[@]}") || fail "question $question: $problem"
  note "question $question: metre $shown, ${#clicks[@]} clicks"
done
mapfile -t clicks < <(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$ENV_DIR/sound.wav" \
  "${starts[4]}" "${ends[4]}")
((${#clicks[@]} == 0)) || fail "the fifth press played ${#clicks[@]} clicks: ${clicks[*]}"

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 150); do
  [[ -z $(xdotool search --onlyvisible --name "^$WIN_TITLE\$" 2>/dev/null) ]] && break
  sleep 0.1
done
[[ -z $(xdotool search --onlyvisible --name "^$WIN_TITLE\$" 2>/dev/null) ]] || fail "the program did not end after Ctrl+Q"
for _ in $(seq 50); do
  grep -aq "Questions: 4" "$(unix_results_file)" 2>/dev/null && break
  sleep 0.1
done
grep -aqF $'Reconnaissance auditive de battues (D\xe9butants) , Questions: 4, Justes: 0, Fausses: 0, Abandons: 4' "$(unix_results_file)" ||
  fail "unexpected results: $(od -c "$(unix_results_file)" 2>&1 | head)"
echo "PASS"
