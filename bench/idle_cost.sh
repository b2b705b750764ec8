#!/usr/bin/env bash
# CPU used by a program that has played a click and then stays silent, and by the sound server,
# over 10 s starting 5 s after the last sound; goal at most 1 % of one core together.
# Rerun with:
#   cmake --build build --target play_signal && bash bench/idle_cost.sh build
# (argument: the build directory; default $BATTUES_BUILD_DIR or ./build)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-${BATTUES_BUILD_DIR:-$here/../build}}
source "$here/../tests/e2e/test_env.sh"

after_last_sound_s=${IDLE_AFTER_S:-5}  # IDLE_AFTER_S=0 shows the cost while the output runs
window_s=${IDLE_WINDOW_S:-10}
ticks_per_s=$(getconf CLK_TCK)
play_signal=$build/tests/e2e/play_signal
[[ -x $play_signal ]] || play_signal=$build/play_signal

# utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

env_setup
env_start_session_bus || exit 1
env_start_pulse 48000 || exit 1

# One click, then the player stays alive and silent for the whole measurement.
"$play_signal" --linger $((after_last_sound_s + window_s + 2)) 84 >/dev/null &
player=$!
env_track_pid "$player"
sleep 1  # the click is over by then
sleep "$after_last_sound_s"
player_before=$(cpu_ticks "$player"); server_before=$(cpu_ticks "$ENV_PULSE_PID")
sleep "$window_s"
player_after=$(cpu_ticks "$player"); server_after=$(cpu_ticks "$ENV_PULSE_PID")

awk -v p=$((player_after - player_before)) -v s=$((server_after - server_before)) \
    -v hz="$ticks_per_s" -v w="$window_s" 'BEGIN {
  printf "player %.2f %%, sound server %.2f %%, together %.2f %% of one core (over %d s)\n",
         100 * p / hz / w, 100 * s / hz / w, 100 * (p + s) / hz / w, w }'
wait "$player"
