#!/usr/bin/env bash
# Start-up time of the real program: from exec to its window mapped on the screen, under Xvfb
# with a PulseAudio null sink and a session bus, as on a desktop. Median of N runs.
#   BATTUES_BUILD_DIR=build BATTUES_SOURCE_DIR=. bash bench/startup_time.sh [runs]
set -uo pipefail
: "${BATTUES_SOURCE_DIR:=$(cd "$(dirname "$0")/.." && pwd)}"
: "${BATTUES_BUILD_DIR:=$BATTUES_SOURCE_DIR/build}"
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
runs=${1:-10}
desktop_start
times=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  app_start
  window=$(app_window_of_size 640x480) || { echo "no window" >&2; exit 1; }
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
  press_at "$window" 620 460
  app_wait_end 10 || kill "$APP_PID"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "start-up to window mapped over $runs runs (ms): $(echo $sorted)"
echo "median: $(sed -n "$(((runs + 1) / 2))p" <<<"$sorted") ms"
