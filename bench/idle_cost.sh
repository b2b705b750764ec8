#!/usr/bin/env bash
# CPU used by the real program started and left alone, and by the sound server: over the 10 s
# from 1 s after its start (the window shown, nothing pressed), and the program's first second
# (its start-up) on its own, under PulseAudio and under PipeWire
# (pipewire, wireplumber and pipewire-pulse together) started as a desktop starts them, with no
# other stream. Goal: at most 1 % of one core, program and server together.
#   bash bench/idle_cost.sh [build] [pulseaudio|pipewire|both]
# Environment: IDLE_WINDOW_S (default 10), IDLE_FROM_S (when the window starts, in s after the
# program's start, default 1: PulseAudio wakes the sink to set up the program's paused stream and
# lets it suspend 5 s later, so a window from 7 s shows the cost once it has), RUNS (default 3).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-${BATTUES_BUILD_DIR:-$here/../build}}
servers=${2:-both}
window_s=${IDLE_WINDOW_S:-10}
from_s=${IDLE_FROM_S:-1}
runs=${RUNS:-3}
[[ $servers == both ]] && servers="pulseaudio pipewire"
ticks_per_s=$(getconf CLK_TCK)
source "$here/../tests/e2e/test_env.sh"

# utime + stime of processes, in clock ticks (fields 14 and 15 of /proc/PID/stat).
cpu_ticks() {
  local pid total=0
  for pid in "$@"; do total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0))); done
  echo "$total"
}

measure() {
  local server=$1
  env_setup
  env_start_session_bus || return 1
  env_start_sound_server "$server" 48000 || return 1
  env_start_xvfb || return 1
  mkdir -p "$ENV_DIR/home"
  sleep 1  # the server's own start-up is not the program's cost
  for ((run = 1; run <= runs; run++)); do
    local server_before program start_ticks program_ticks server_after
    HOME=$ENV_DIR/home "$build/battues" >/dev/null 2>>"$ENV_DIR/app.log" &
    program=$!
    sleep 1
    start_ticks=$(cpu_ticks "$program")
    sleep $((from_s - 1))
    local program_before
    program_before=$(cpu_ticks "$program")
    server_before=$(cpu_ticks "${ENV_SERVER_PIDS[@]}")
    # The program's stream 1 s into the window: none, made and paused, or playing.
    sleep 1
    local output="none"
    env_playback_streams | grep -q . && output="paused"
    env_playing_streams | grep -q . && output="playing"
    sleep $((window_s - 1))
    program_ticks=$(($(cpu_ticks "$program") - program_before))
    server_after=$(cpu_ticks "${ENV_SERVER_PIDS[@]}")
    kill "$program"
    wait "$program" 2>/dev/null
    awk -v first="$start_ticks" -v p="$program_ticks" -v s=$((server_after - server_before)) -v hz="$ticks_per_s" -v w="$window_s" \
        -v name="$server" -v out="$output" -v from="$from_s" 'BEGIN {
      printf "%-10s start-up %.2f s of CPU; from %d s, program %.2f %%, server %.2f %%, together %.2f %% of one core over %d s; stream %s\n",
             name, first / hz, from, 100 * p / hz / w, 100 * s / hz / w, 100 * (p + s) / hz / w, w, out }'
  done
}

for server in $servers; do (measure "$server") || echo "$server: could not run" >&2; done
