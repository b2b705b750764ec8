#!/usr/bin/env bash
# A teacher's exercise as a pupil opens it, under Xvfb and a null sink: the file is opened as a
# double-click on it does, by the desktop entry's Exec line with %f standing for the file (no
# file manager here: the line is run as the desktop would run it). Three metres (2, 3 and 4
# regular beats), four questions: each metre heard is one of the three; a press on a veiled
# drawing while one plays does nothing; the fifth press of the question button asks nothing;
# the results line names the exercise. First, a bad file: its box, with the file, the line and the
# fault also on stderr, then a non-zero exit and nothing written.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
desktop_start
export LC_ALL=C.UTF-8

asked=(2 5 10)  # the cells of "2 temps réguliers", "3 temps réguliers", "4 temps réguliers"
unasked_cell_x=60 unasked_cell_y=57  # the middle of cell 1 ("1 temps"), veiled
results=$ENV_DIR/home/Solfanterra/$'R\xc3\xa9sultats.txt'

# Runs the desktop entry's Exec line for file $1, the file as one argument whatever it holds.
open_as_double_click() {
  local exec_line words=() word argv=()
  exec_line=$(sed -n 's/^Exec=//p' "$BATTUES_SOURCE_DIR/packaging/battues.desktop" | head -n 1)  # the entry's, not its actions'
  read -r -a words <<<"$exec_line"
  for word in "${words[@]}"; do
    if [[ $word == %f ]]; then argv+=("$1"); else argv+=("$word"); fi
  done
  note "running: ${argv[*]}"
  mkdir -p "$ENV_DIR/home"
  HOME=$ENV_DIR/home PATH=$BATTUES_BUILD_DIR:$PATH "${argv[@]}" >"$ENV_DIR/app.out" 2>"$ENV_DIR/app.log" &
  APP_PID=$!
  env_track_pid "$APP_PID"
}

echo "== a bad file"
bad=$ENV_DIR/$'mauvais d\xc3\xa9but.battues'
printf 'nom = "Essai"\nbattues = ["2 temps r\xc3\xa9guliers", "7 temps"]\n' >"$bad"
open_as_double_click "$bad"
box=""
for _ in $(seq 200); do
  box=$(app_windows | head -n 1)
  [[ -n $box ]] && break
  sleep 0.05
done
[[ -n $box ]] || fail "no box for the bad file: $(cat "$ENV_DIR/app.log")"
[[ ${box#* } != 640x480 ]] || fail "the main window opened on a bad file"
grep -qF $'\xc2\xab mauvais d\xc3\xa9but.battues \xc2\xbb' "$ENV_DIR/app.log" &&
  grep -qF "ligne 2" "$ENV_DIR/app.log" && grep -qF $'\xc2\xab 7 temps \xc2\xbb' "$ENV_DIR/app.log" ||
  fail "the message does not name the file, the line and the fault: $(cat "$ENV_DIR/app.log")"
xdotool windowactivate --sync "${box%% *}" 2>/dev/null || xdotool windowfocus --sync "${box%% *}"
xdotool key --window "${box%% *}" Return
app_wait_end 10 || fail "the program did not end after the bad file's box"
((APP_STATUS != 0)) || fail "exit status 0 after a bad file"
[[ ! -e $results ]] || fail "a bad file wrote the results file"

echo "== a file of three metres and four questions"
exercise=$ENV_DIR/$'D\xc3\xa9butants.battues'
printf 'nom = "D\xc3\xa9butants"\nbattues = ["2 temps r\xc3\xa9guliers", "3 temps r\xc3\xa9guliers", "4 temps r\xc3\xa9guliers"]\nquestions = 4\n' >"$exercise"
open_as_double_click "$exercise"
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
read -r ox oy < <(window_origin "$window")
env_record_start "$ENV_DIR/sound.wav" || fail "cannot record"
FAIL_RECORDING=$ENV_DIR/sound.wav
sleep 0.3

# How many pixels of cell $2's highlight area in screenshot $1 differ from the board inverted
# there (a veiled neighbour's shadow may reach into the area).
pixels_off_inverted() {
  local c=$((($2 - 1) % 6)) r=$((($2 - 1) / 6))
  convert "$1" -crop "100x80+$((ox + 10 + c * 103))+$((oy + 17 + r * 81))" +repage "$ENV_DIR/cell.png"
  convert "$BATTUES_SOURCE_DIR/assets/board.png" -negate -crop "100x80+$((c * 103))+$((r * 81))" \
    +repage "$ENV_DIR/cell_ref.png"
  compare -metric AE "$ENV_DIR/cell.png" "$ENV_DIR/cell_ref.png" null: 2>&1
}

# The metre of `asked` whose cycle the clicks ("onset note" lines) follow, or nothing.
metre_heard() {
  local cell
  for cell in "${asked[@]}"; do
    pitches_against_cycle "$cell" "$@" >/dev/null && { echo "$cell"; return; }
  done
}

# The recording is read once it is closed: each question's stretch is noted meanwhile.
starts=() ends=()
for question in 1 2 3 4; do
  starts+=("$(env_record_offset)")
  press_at "$window" 130 454   # the question button
  if ((question == 1)); then
    sleep 1.5
    press_at "$window" "$unasked_cell_x" "$unasked_cell_y"  # a veiled drawing: nothing happens
    sleep 2.7
  else
    sleep 4.2
  fi
  ends+=("$(env_record_offset)")
  xdotool key --clearmodifiers Escape  # given up: the board shows the metre asked
  sleep 1.5
  screenshot "$ENV_DIR/question$question.png"
done
# The exercise is over: the question button asks nothing.
starts+=("$(env_record_offset)")
press_at "$window" 130 454
sleep 2.5
ends+=("$(env_record_offset)")
env_record_stop

for question in 1 2 3 4; do
  mapfile -t clicks < <(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$ENV_DIR/sound.wav" \
    "${starts[question - 1]}" "${ends[question - 1]}")
  ((${#clicks[@]} >= 6)) || fail "question $question: only ${#clicks[@]} clicks in 4 s: ${clicks[*]}"
  metre=$(metre_heard "${clicks[@]}")
  [[ -n $metre ]] || fail "question $question: the clicks are none of the three metres: ${clicks[*]}"
  # The board shows that metre given up: its cell inverted, the others not.
  for cell in "${asked[@]}"; do
    off=$(pixels_off_inverted "$ENV_DIR/question$question.png" "$cell")
    if [[ $cell == "$metre" ]]; then
      ((off <= 200)) || fail "question $question: metre $metre heard, its cell is not inverted ($off pixels off)"
      shown_off=$off
    else
      ((off > 2000)) || fail "question $question: metre $metre heard, cell $cell shows inverted too"
    fi
  done
  note "question $question: metre $metre, ${#clicks[@]} clicks, its cell inverted but for $shown_off pixels"
done
mapfile -t clicks < <(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$ENV_DIR/sound.wav" \
  "${starts[4]}" "${ends[4]}")
((${#clicks[@]} == 0)) || fail "the fifth press played ${#clicks[@]} clicks: ${clicks[*]}"

press_at "$window" 620 460
app_wait_end 10 || fail "the program did not end after the quit button"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
[[ -f $results ]] || fail "no results file"
# Four questions given up, the press on the veiled drawing not counted as wrong, the exercise
# named (in Windows-1252, as the whole file).
grep -aqF $'Reconnaissance auditive de battues (D\xe9butants) , Questions: 4, Justes: 0, Fausses: 0, Abandons: 4' "$results" ||
  fail "unexpected results: $(cat -A "$results")"
echo "PASS"
