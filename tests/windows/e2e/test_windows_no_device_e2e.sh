#!/usr/bin/env bash
# The installed program as a pupil uses it, with no sound server: "Aucun instrument MIDI n'a été
# trouvé" comes before the main window; once it is dismissed, the window opens centred with the
# board picture, and a whole exercise runs in silence, by mouse and keyboard, then Ctrl+Q writes
# C:\Solfanterra\Résultats.txt in the ANSI code page with CR LF, dates and decimals as the
# user's regional settings write them. It runs in a Windows of its own, whose regional
# settings it sets.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup
export PULSE_SERVER=unix:$ENV_DIR/no-server-here
trap 'win_private_prefix_end; env_cleanup' EXIT
win_private_prefix || fail "no Windows of the test's own"
win_regional_settings "dd/MM/yyyy" "HH:mm:ss" "," || fail "cannot set the regional settings"

win_app_start
box=$(win_window) || fail "no window appeared: $(cat "$ENV_DIR/app.log"); $(win_what_shows)"
[[ $(window_size "$box") != 640x480 ]] || fail "the main window came before the no-device box"
[[ $(xdotool search --onlyvisible --name "^$WIN_TITLE\$" | wc -l) -eq 1 ]] || fail "more than one window at first"
win_dismiss_box || fail "cannot dismiss the box"
window=$(win_window 640x480) || fail "the main window did not follow the box"
read -r ox oy < <(window_origin "$window")
[[ "$ox $oy" == "320 272" ]] || fail "the window is at $ox,$oy, not centred on the 1280x1024 screen"
sleep 0.3
screenshot "$ENV_DIR/start.png"
board_shown=$(convert "$ENV_DIR/start.png" -crop "617x405+$((ox + 10))+$((oy + 17))" +repage \
  "$BATTUES_SOURCE_DIR/assets/board.png" -crop 617x405+0+0 +repage -metric AE -compare -format "%[distortion]" info: 2>&1)
[[ $board_shown == 0 ]] || fail "the board on screen differs from the board picture in $board_shown pixels"

# The question by mouse, an answer by keyboard on cell 1 (the frame's first place), then
# Escape gives the question up if that answer was wrong.
press_at "$window" 130 454
sleep 0.5
xdotool key --clearmodifiers Right Return
sleep 1
xdotool key --clearmodifiers Escape
sleep 1
screenshot "$ENV_DIR/answered.png"
# The keyboard frame may lie over part of the highlight.
cell=$(highlighted_cell "$ENV_DIR/answered.png" "$ox" "$oy" 400)
[[ -n $cell ]] || fail "no cell shows the highlight after the answer"
if [[ $cell == 1 ]]; then counts="Questions: 1, Justes: 1, Fausses: 0, Abandons: 0"; grade=20
else counts="Questions: 1, Justes: 0, Fausses: 1, Abandons: 1"; grade=0; fi
note "metre asked: $cell"

xdotool key --clearmodifiers ctrl+q
app_wait_end 15 || fail "the program did not end after Ctrl+Q"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
results=$(unix_results_file)
[[ -f $results ]] || fail "no results file"
/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/check_results_file.py" "$results" "$counts" "$grade" \
  '\d\d/\d\d/\d{4} \d\d:\d\d:\d\d' '\d+(,\d+)?' ||
  fail "unexpected results file: $(od -c "$results" | head -20)"
echo "PASS"
