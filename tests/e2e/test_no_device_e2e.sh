#!/usr/bin/env bash
# With no audio server and no sound card, the no-instrument box comes before the main window;
# once it is dismissed the window opens and works silently.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
env_setup
env_start_session_bus || fail "no session bus"
env_start_xvfb || fail "no X server"
export PULSE_SERVER=unix:$ENV_DIR/no-server-here
export XDG_RUNTIME_DIR=$ENV_DIR
[[ -e /dev/snd ]] && note "this machine has a sound card: ALSA may find it"

app_start
box=""
for _ in $(seq 200); do
  listed=$(app_windows)
  if [[ -n $listed ]]; then
    box=$(head -n 1 <<<"$listed")
    break
  fi
  sleep 0.05
done
[[ -n $box ]] || fail "no window appeared: $(cat "$ENV_DIR/app.log")"
[[ $(wc -l <<<"$listed") -eq 1 ]] || fail "more than one window at first: $listed"
[[ ${box#* } != 640x480 ]] || fail "the main window came before the no-device box"
screenshot "$ENV_DIR/box.png"
grep -q "SoundFont\|audio" "$ENV_DIR/app.log" || fail "no explanation on stderr: $(cat "$ENV_DIR/app.log")"
grep -q "The sound server said: the connection to the sound server: Connection refused" "$ENV_DIR/app.log" ||
  fail "the terminal does not say what the sound server said: $(cat "$ENV_DIR/app.log")"

xdotool windowactivate --sync "${box%% *}" 2>/dev/null || xdotool windowfocus --sync "${box%% *}"
xdotool key --window "${box%% *}" Return
window=$(app_window_of_size 640x480) || fail "the main window did not follow the box"
# Ask a question and give it up: the exercise runs without sound.
press_at "$window" 130 454
sleep 0.5
press_at "$window" 83 454
sleep 1
press_at "$window" 620 460
app_wait_end 10 || fail "the program did not end"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
results=$ENV_DIR/home/Solfanterra/$'R\xc3\xa9sultats.txt'
[[ -f $results ]] || fail "no results file after a silent exercise"
grep -a -q "Questions: 1, Justes: 0, Fausses: 0, Abandons: 1" "$results" || fail "unexpected results: $(cat -A "$results")"
echo "PASS"
