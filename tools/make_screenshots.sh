#!/usr/bin/env bash
# Makes the guides' pictures from the built programs, on a private X server and sound server:
#   tools/make_screenshots.sh linux BUILD OUT     battues mid-exercise, a level, battues-bilan
#   tools/make_screenshots.sh windows BUILD OUT   battues.exe under Wine (BUILD: build-windows)
# OUT gets PNGs named as docs/images/ names them. Each picture is checked before it is kept: the
# window's board shows the board's own drawings (not a blank or a foreign window), the summary
# shows a table. The test command runs it into the build folder; refresh docs/images/ by hand:
#   bash tools/make_screenshots.sh linux build docs/images
#   bash tools/make_screenshots.sh windows build-windows docs/images
# Under the Windows tests (BATTUES_SHARED_WINE=1) it uses their display and installed program;
# otherwise it installs the program into a Wine prefix of its own.
set -uo pipefail
mode=${1:?linux or windows} build=${2:?build folder} out=${3:?output folder}
export BATTUES_SOURCE_DIR=${BATTUES_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export BATTUES_BUILD_DIR
BATTUES_BUILD_DIR=$(cd "$build" && pwd) || exit 1
mkdir -p "$out" && out=$(cd "$out" && pwd) || exit 1
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"

board_png=$BATTUES_SOURCE_DIR/assets/board.png
# The board picture's place in the window (the highlight's grid: 6 x 5 cells of 103 x 81).
board_x=10 board_y=17 board_size=617x405
# At most two cells' areas may differ from the picture: the highlight and the keyboard's frame.
board_pixels_allowed=$((2 * 103 * 81))

# Cuts window $1's 640 x 480 out of a screenshot of the screen into $2.
window_picture() {
  local ox oy
  read -r ox oy < <(window_origin "$1")
  screenshot "$ENV_DIR/screen.png"
  convert "$ENV_DIR/screen.png" -crop "$(window_size "$1")+$ox+$oy" +repage "$2"
}

# Fails unless picture $1 (the exercise's window) shows the board's drawings where they belong.
check_board_shown() {
  local differing
  convert "$1" -crop "$board_size+$board_x+$board_y" +repage "$ENV_DIR/board_shown.png"
  convert "$board_png" -crop "$board_size+0+0" +repage "$ENV_DIR/board_drawn.png"
  differing=$(compare -metric AE "$ENV_DIR/board_shown.png" "$ENV_DIR/board_drawn.png" null: 2>&1)
  [[ $differing =~ ^[0-9]+$ ]] && ((differing <= board_pixels_allowed)) ||
    fail "$(basename "$1"): the board's area is not the board ($differing pixels differ)"
}

# Fails unless picture $1 is $2 (WxH) and holds more than a few colours (a table, a chart).
check_not_blank() {
  local size colours
  size=$(identify -format '%wx%h' "$1")
  colours=$(convert "$1" -format '%k' info:)
  [[ $size == "$2" ]] || fail "$(basename "$1") is $size, not $2"
  ((colours > 16)) || fail "$(basename "$1") is nearly blank: $colours colours"
}

# Ctrl+Q in window $1, as a pupil quits with the keyboard.
quit_window() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --clearmodifiers ctrl+q
}

cell_centre() { echo $((board_x + ((($1 - 1) % 6)) * 103 + 50)) $((board_y + (($1 - 1) / 6) * 81 + 40)); }

# The cells whose metre's cycle fits the clicks recorded in $1 up to $2 s.
candidate_cells() {
  local clicks m
  mapfile -t clicks < <(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$1" 0 "$2")
  ((${#clicks[@]} >= 3)) || return 0
  for m in $(seq 30); do pitches_against_cycle "$m" "${clicks[@]}" >/dev/null && echo "$m"; done
}

# Asks a question in window $1 and answers it by ear: the drawings whose cycle fits what was
# heard are pressed in turn; if none is right, the question is given up. Prints the cell shown.
answer_by_ear() {
  local window=$1 ox oy cell="" candidate x y heard
  read -r ox oy < <(window_origin "$window")
  env_record_start "$ENV_DIR/question.wav" || fail "cannot record"
  press_at "$window" 130 454   # the question button
  sleep 3.5
  heard=$(env_record_offset)
  env_record_stop  # the recording's header is written when it stops
  for candidate in $(candidate_cells "$ENV_DIR/question.wav" "$heard"); do
    read -r x y < <(cell_centre "$candidate")
    press_at "$window" "$x" "$y"
    sleep 1
    screenshot "$ENV_DIR/answer.png"
    cell=$(highlighted_cell "$ENV_DIR/answer.png" "$ox" "$oy")
    [[ -n $cell ]] && break
  done
  if [[ -z $cell ]]; then
    press_at "$window" 83 454  # STOP
    sleep 1
  fi
}

linux_pictures() {
  desktop_start
  export LC_ALL=C.UTF-8
  local window

  # The whole exercise, three questions in: a wrong answer, one given up, the last one right.
  app_start
  window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
  answer_by_ear "$window"
  press_at "$window" 130 454 && sleep 2 && press_at "$window" 60 57 && sleep 1.2  # a guess
  press_at "$window" 83 454 && sleep 1   # given up: the answer shown
  answer_by_ear "$window"
  window_picture "$window" "$ENV_DIR/battues-exercice.png"
  check_board_shown "$ENV_DIR/battues-exercice.png"
  quit_window "$window"
  app_wait_end 10 || fail "the program did not end on Ctrl+Q"

  # A shipped level: the drawings it does not ask are veiled, so only the ones it asks count.
  HOME=$ENV_DIR/home "$BATTUES_BUILD_DIR/battues" "$BATTUES_SOURCE_DIR/packaging/levels/niveau-1.battues" \
    >"$ENV_DIR/app.out" 2>"$ENV_DIR/app.log" &
  APP_PID=$!
  env_track_pid "$APP_PID"
  window=$(app_window_of_size 640x480) || fail "the level's window did not appear: $(cat "$ENV_DIR/app.log")"
  answer_by_ear "$window"
  window_picture "$window" "$ENV_DIR/battues-niveau.png"
  check_not_blank "$ENV_DIR/battues-niveau.png" 640x480
  quit_window "$window"
  app_wait_end 10 || fail "the level's program did not end on Ctrl+Q"

  summary_picture
  cp "$ENV_DIR"/battues-exercice.png "$ENV_DIR"/battues-niveau.png "$ENV_DIR"/bilan.png "$out"/
}

# A results line of the exercise: date, time, exercise name ("" for the full one), counts, mark.
results_line() {
  local title="Reconnaissance auditive de battues"
  [[ -n $3 ]] && title+=" ($3)"
  printf '%s %s %s , Questions: %s, Justes: %s, Fausses: %s, Abandons: %s, Rapidit\xe9: %s sec., Note: %s\r\n' \
    "$1" "$2" "$title" "$4" "$5" "$6" "$7" "$8" "$9"
}

# battues-bilan on a small class: three pupils, the full exercise and two levels.
summary_picture() {
  local class=$ENV_DIR/classe pupil id
  # The levels' names as the results file holds them (Windows-1252: the dash is 0x96).
  local level1=$'Niveau 1 \x96 battues r\xe9guli\xe8res' level2=$'Niveau 2 \x96 r\xe9guli\xe8res et compos\xe9es'
  for pupil in alice karim lea; do mkdir -p "$class/$pupil/Solfanterra"; done
  {
    printf 'R\xe9sultat des tests\r\n'
    results_line 04/03/2024 10:02:11 "$level1" 6 5 2 1 "6,10" "13,33"
    results_line 11/03/2024 10:05:40 "$level1" 6 6 1 0 "4,85" "17,14"
    results_line 18/03/2024 10:04:02 "$level2" 10 8 3 2 "7,20" "12,31"
    results_line 25/03/2024 10:03:29 "" 30 21 9 9 "8,40" "10,77"
  } >"$class/alice/Solfanterra/R"$'\xc3\xa9'"sultats.txt"
  {
    printf 'R\xe9sultat des tests\r\n'
    results_line 04/03/2024 10:12:50 "$level1" 6 6 0 0 "3,90" "20"
    results_line 11/03/2024 10:14:03 "$level2" 10 9 2 1 "5,05" "15"
    results_line 25/03/2024 10:16:44 "" 30 26 5 4 "6,95" "14,44"
  } >"$class/karim/Solfanterra/R"$'\xc3\xa9'"sultats.txt"
  {
    printf 'R\xe9sultat des tests\r\n'
    results_line 04/03/2024 10:22:18 "$level1" 6 4 3 2 "9,30" "8,89"
    results_line 18/03/2024 10:21:37 "$level1" 6 6 2 0 "7,15" "15"
  } >"$class/lea/Solfanterra/R"$'\xc3\xa9'"sultats.txt"
  "$BATTUES_BUILD_DIR/summary/battues-bilan" "$class" >"$ENV_DIR/bilan.out" 2>"$ENV_DIR/bilan.log" &
  local bilan_pid=$!
  env_track_pid "$bilan_pid"
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^Bilan des battues" 2>/dev/null | head -n 1)
    [[ -n $id ]] && break
    kill -0 "$bilan_pid" 2>/dev/null || fail "battues-bilan ended: $(cat "$ENV_DIR/bilan.log")"
    sleep 0.05
  done
  [[ -n $id ]] || fail "the summary's window did not appear: $(cat "$ENV_DIR/bilan.log")"
  # Within the screen, at its place's corner: no window manager places it here.
  xdotool windowsize --sync "$id" 1280 800 2>/dev/null
  xdotool windowmove --sync "$id" 0 0 2>/dev/null
  sleep 1.5  # the class is read after the window shows
  local size
  size=$(window_size "$id")
  window_picture "$id" "$ENV_DIR/bilan.png"
  check_not_blank "$ENV_DIR/bilan.png" "$size"
  kill "$bilan_pid"
}

windows_pictures() {
  source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
  env_setup
  env_start_session_bus || fail "no session bus"
  env_start_pulse 48000 || fail "no PulseAudio"
  if [[ -z ${BATTUES_SHARED_WINE:-} ]]; then
    env_start_xvfb || fail "no X server"
    export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    win_private_prefix || fail "no Wine prefix with the program installed"
    trap 'win_private_prefix_end; env_cleanup' EXIT
  fi
  [[ -f $(unix_program_dir)/battues.exe ]] || fail "the program is not installed in $WINEPREFIX"
  local window
  win_app_start
  window=$(win_window 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
  answer_by_ear "$window"
  window_picture "$window" "$ENV_DIR/battues-windows.png"
  check_board_shown "$ENV_DIR/battues-windows.png"
  quit_window "$window"
  app_wait_end 15 || fail "the program did not end on Ctrl+Q"
  cp "$ENV_DIR/battues-windows.png" "$out/"
}

case "$mode" in
  linux) linux_pictures ;;
  windows) windows_pictures ;;
  *) echo "usage: $0 linux|windows BUILD OUT" >&2; exit 2 ;;
esac
echo "pictures written to $out"
