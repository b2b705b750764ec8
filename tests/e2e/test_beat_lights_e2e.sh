#!/usr/bin/env bash
# Beat lights with the real program under Xvfb and a PulseAudio null sink: give a question up,
# press the loudspeaker, and the replay lights its beats on the highlighted drawing (an orange
# mark inside the inverted cell); once the replay is over the cell is plainly inverted again.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
desktop_start
export LC_ALL=C

# The longest replay of metres 1 to 9: metre 9 at mark 69 (seven cycles of 8 x 260 ms), with
# room for a busy machine.
longest_replay_s=30
plain_for_s=3  # longer than any beat, so the replay is surely over
orange="rgb(255,140,0)"

# Crops the press-grid area of cell $3 (the highlight's area) from screenshot $1 into $2.
crop_cell() {
  local c=$((($3 - 1) % 6)) r=$((($3 - 1) / 6))
  convert "$1" -crop "100x80+$((ox + 10 + c * 103))+$((oy + 17 + r * 81))" +repage "$2"
}

# How many pixels of the light's colour screenshot $1 shows, inside cell $2 and in all.
orange_inside() {
  crop_cell "$1" "$ENV_DIR/lit.png" "$2"
  convert "$ENV_DIR/lit.png" -fill black +opaque "$orange" -fill white -opaque "$orange" \
    -format "%[fx:round(mean*w*h)]" info:
}

# "yes" when a fresh screenshot shows cell $1 plainly inverted: no light, nothing else changed.
highlighted_cell_is() {
  screenshot "$ENV_DIR/now.png"
  cell_is_plain_inverted "$ENV_DIR/now.png" "$ox" "$oy" "$1" && echo yes
}

orange_all() {
  convert "$1" -fill black +opaque "$orange" -fill white -opaque "$orange" \
    -format "%[fx:round(mean*w*h)]" info:
}

app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
read -r ox oy < <(window_origin "$window")
sleep 0.3

# Questions are given up until one of the short metres 1 to 9 (a replay of 15 s at most) is
# asked, so that the replay can be watched to its end; the order holds each metre once.
cell=""
for ((asked = 1; asked <= 30; asked++)); do
  press_at "$window" 130 454   # the question button
  sleep 0.6
  press_at "$window" 83 454    # STOP: the question is closed, its cell highlighted
  sleep 0.9
  screenshot "$ENV_DIR/closed.png"
  cell=$(differing_cell "$ENV_DIR/closed.png" "$ox" "$oy")
  [[ -n $cell && $(highlighted_cell_is "$cell") == yes ]] || fail "no cell shows the highlight after STOP"
  ((cell <= 9)) && break
done
note "metre asked: $cell (question $asked)"
(($(orange_all "$ENV_DIR/closed.png") == 0)) || fail "a light shows before the replay"

press_at "$window" 35 454    # the loudspeaker
lit=0
for shot in 1 2 3 4 5 6; do
  sleep 0.25
  screenshot "$ENV_DIR/replay_$shot.png"
  inside=$(orange_inside "$ENV_DIR/replay_$shot.png" "$cell")
  all=$(orange_all "$ENV_DIR/replay_$shot.png")
  ((inside == all)) || fail "light outside the highlighted cell ($inside of $all pixels inside)"
  if ((inside > 0)); then lit=$shot; break; fi
done
((lit > 0)) || fail "no light inside the highlighted cell during the replay"
note "screenshot $lit of the replay shows a light of $inside pixels inside cell $cell"

# During the replay a light shows (metre 1's single tick goes out between its clicks, for less
# than a beat); once the replay is over the cell stays plainly inverted.
replay_start=$SECONDS
plain_since=""
while true; do
  if [[ $(highlighted_cell_is "$cell") == yes ]]; then
    [[ -n $plain_since ]] || plain_since=$SECONDS
    ((SECONDS - plain_since >= plain_for_s)) && break
  else
    plain_since=""
  fi
  ((SECONDS - replay_start < longest_replay_s)) || fail "the light never went away"
  sleep 0.3
done
note "the cell is plain again $((plain_since - replay_start)) s after the first light"

press_at "$window" 620 460
app_wait_end 10 || fail "the program did not end after the quit button"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
echo "PASS"
