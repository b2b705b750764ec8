#!/usr/bin/env bash
# Beat lights against the clicks heard, with the real program pressed through its window under
# Xvfb and a null sink of the sound server BATTUES_SOUND_SERVER names (PulseAudio by default, or
# pipewire), left as a desktop has it (no stream keeping it awake). The clicks are found by
# templates of the three notes made first through the same path (bench/make_templates). Each
# run asks a question, gives it up, presses the loudspeaker and watches the highlighted cell on
# the X server while the sink's monitor is recorded (bench/light_sync.cpp), then stops the
# replay with a press on another cell. Rerun with:
#   cmake --build build --target light_sync make_templates battues && bash bench/light_sync.sh build [runs] [seconds]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-${BATTUES_BUILD_DIR:-$here/../build}}
runs=${2:-5}
seconds=${3:-12}
export BATTUES_BUILD_DIR=$build BATTUES_SOURCE_DIR=$here/..
source "$here/../tests/e2e/test_env.sh"
source "$here/../tests/e2e/window_helpers.sh"
light_sync=$build/bench/light_sync
[[ -x $light_sync ]] || fail "build light_sync first"
rate=48000

desktop_start
"$build/bench/make_templates" --rate "$rate" --out "$ENV_DIR/templates.bin" >"$ENV_DIR/templates.txt" ||
  fail "no click templates: $(cat "$ENV_DIR/templates.txt")"
app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
read -r ox oy < <(window_origin "$window")
sleep 0.5

for ((run = 1; run <= runs; run++)); do
  press_at "$window" 130 454   # question
  sleep 0.6
  press_at "$window" 83 454    # STOP
  sleep 0.9
  screenshot "$ENV_DIR/closed.png"
  cell=$(differing_cell "$ENV_DIR/closed.png" "$ox" "$oy")
  [[ -n $cell ]] || fail "no highlighted cell"
  # Idle as a desktop is between two presses before the replay starts.
  sleep 2
  "$light_sync" --window "$window" --cell "$cell" --seconds "$seconds" --rate "$rate" --templates "$ENV_DIR/templates.bin" \
    >"$ENV_DIR/run_$run.txt" 2>&1 &
  watcher=$!
  env_track_pid "$watcher"
  until grep -q ready "$ENV_DIR/run_$run.txt" 2>/dev/null; do
    kill -0 "$watcher" 2>/dev/null || fail "light_sync did not start: $(cat "$ENV_DIR/run_$run.txt")"
    sleep 0.05
  done
  press_at "$window" 35 454    # loudspeaker
  wait "$watcher"
  other=$((cell % 30 + 1))
  press_at "$window" $((10 + (other - 1) % 6 * 103 + 50)) $((17 + (other - 1) / 6 * 81 + 40))
  sleep 0.5
  echo "== run $run: metre $cell"
  grep -v "^light \|ready" "$ENV_DIR/run_$run.txt"
  cat "$ENV_DIR/run_$run.txt" >>"$ENV_DIR/all.txt"
done

echo "== all runs (${BATTUES_SOUND_SERVER:-pulseaudio})"
grep "^light " "$ENV_DIR/all.txt" | awk '{print $3}' | sort -g | awk '
  { v[NR] = $1; a = ($1 < 0 ? -$1 : $1); if (a > m) m = a }
  END { if (NR == 0) { print "no lights"; exit }
        printf "lights %d: offset median %+.1f ms, min %+.1f ms, max %+.1f ms; |offset| max %.1f ms\n",
               NR, v[int((NR + 1) / 2)], v[1], v[NR], m }'
