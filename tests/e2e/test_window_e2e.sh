#!/usr/bin/env bash
# The real program under Xvfb with a PulseAudio null sink: the window maps 640 x 480 in the
# screen's centre, shows the board, and the quit button ends the program with exit code 0.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
desktop_start

app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
read -r ox oy < <(window_origin "$window")
[[ "$ox $oy" == "320 272" ]] || fail "window at $ox,$oy, expected centred at 320,272"
[[ $(app_windows | wc -l) -eq 1 ]] || fail "unexpected windows: $(app_windows)"
sleep 0.3
screenshot "$ENV_DIR/start.png"
[[ $(pixel_of "$ENV_DIR/start.png" $((ox + 5)) $((oy + 300))) == "193,210,255" ]] ||
  fail "window background is $(pixel_of "$ENV_DIR/start.png" $((ox + 5)) $((oy + 300)))"
# The board picture is drawn unscaled at 10,17: compare it with the picture itself.
convert "$ENV_DIR/start.png" -crop "617x405+$((ox + 10))+$((oy + 17))" +repage "$ENV_DIR/board_shown.png"
convert "$BATTUES_SOURCE_DIR/assets/board.png" -crop 617x405+0+0 +repage "$ENV_DIR/board_ref.png"
differing=$(compare -metric AE "$ENV_DIR/board_shown.png" "$ENV_DIR/board_ref.png" null: 2>&1)
[[ $differing == 0 ]] || fail "the board differs from its picture in $differing pixels"
grep -qi fluid "$ENV_DIR/app.log" && fail "FluidSynth talked on the terminal: $(cat "$ENV_DIR/app.log")"

press_at "$window" 620 460
app_wait_end 10 || fail "the program did not end after the quit button"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
[[ ! -e $ENV_DIR/home/Solfanterra ]] || fail "quitting without a question wrote a results file"

# Quit while a metre plays: the line is written and the program ends at once, not after the
# metre; a second press on the quit button while it ends adds no second line.
app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear again: $(cat "$ENV_DIR/app.log")"
press_at "$window" 130 454
sleep 1
press_at "$window" 620 460
xdotool click 1 2>/dev/null
app_wait_end 2 || fail "the program went on playing after the quit button"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS after quitting during a playback"
results=$ENV_DIR/home/Solfanterra/$'R\xc3\xa9sultats.txt'
[[ $(grep -c $'\r$' "$results") -eq 2 ]] || fail "expected the header and one line: $(cat -A "$results")"
echo "PASS"
