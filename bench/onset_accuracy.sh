#!/usr/bin/env bash
# Onset accuracy and first-sound delay through the real sound path, idle machine and with two
# busy cores. Rerun with:
#   cmake --build build --target onset_accuracy && bash bench/onset_accuracy.sh build
# (argument: the build directory; default $BATTUES_BUILD_DIR or ./build)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-${BATTUES_BUILD_DIR:-$here/../build}}
source "$here/../tests/e2e/test_env.sh"

sink_rate=50000  # a 50 kHz null sink keeps a steadier clock than 44.1 kHz
busy_cores=2
onset_accuracy=$build/bench/onset_accuracy
[[ -x $onset_accuracy ]] || onset_accuracy=$build/onset_accuracy

env_setup
env_start_session_bus || exit 1
env_start_pulse "$sink_rate" || exit 1
env_keep_sink_running || exit 1

echo "== idle machine"
"$onset_accuracy" --rate "$sink_rate" || exit 1

echo "== $busy_cores busy cores"
for ((i = 0; i < busy_cores; i++)); do
  yes >/dev/null &
  env_track_pid $!
done
"$onset_accuracy" --rate "$sink_rate" || exit 1
