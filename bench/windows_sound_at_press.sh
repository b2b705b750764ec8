#!/usr/bin/env bash
# What is heard after a press on the Windows sound layer, under Wine (Wine is not Windows: its
# WASAPI hands the stream to the sound server, whose own buffering it does not tell): the
# Windows play program, play_signal.exe --wait-go question METRE, asked its questions through its
# standard input by sound_at_press --stdin-presses, heard through PulseAudio or PipeWire (its
# pulse server) started as a desktop starts them, into a null sink recorded by the benchmark.
# The figures are the sound layer's (TMidi, the rhythm player, the Windows port, Wine's
# WASAPI, the server), without a window: the press is the line written to the program.
#   cmake --build build --target make_templates sound_at_press; cmake --build build-windows
#   bash bench/windows_sound_at_press.sh [build] [build-windows] [pulseaudio|pipewire|both]
# Environment: RATE (default 48000), RUNS (default 3), METRE (the metre asked, default 3),
# KEEP_DIR (each run's recording, presses and templates kept, for sound_at_press --analyse).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
build_windows=${2:-$here/../build-windows}
servers=${3:-both}
runs=${RUNS:-3}
rate=${RATE:-48000}
metre=${METRE:-3}
[[ $servers == both ]] && servers="pulseaudio pipewire"
source "$here/../tests/e2e/test_env.sh"
play=$build_windows/tests/winsound/play_signal.exe
[[ -f $play ]] || { echo "no $play: build the Windows tests first" >&2; exit 1; }

keep() {
  [[ -n ${KEEP_DIR:-} ]] || return 0
  local dir=$KEEP_DIR/windows-$ENV_SERVER-$1
  mkdir -p "$dir" && cp "$ENV_DIR/templates.bin" "$dir/" && echo "--keep $dir"
}

run_server() {
  local server=$1
  env_setup
  env_start_session_bus || return 1
  env_start_sound_server "$server" "$rate" || return 1
  echo "== $server ($(pactl info | sed -n 's/^Server Name: //p')), under $(wine --version)"
  export WINEPREFIX=$ENV_DIR/wine WINEDEBUG=-all
  wineboot -i >"$ENV_DIR/wineboot.log" 2>&1 || return 1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >>"$ENV_DIR/wineboot.log" 2>&1
  "$build/bench/make_templates" --rate "$rate" --out "$ENV_DIR/templates.bin" || return 1
  local program=$ENV_DIR/play_question
  printf '#!/bin/sh\nexec wine "%s" --wait-go question %s\n' "$play" "$metre" >"$program" && chmod +x "$program"
  local pids
  pids=$(IFS=,; echo "${ENV_SERVER_PIDS[*]}")
  # A whole playback is heard before the next question: no STOP reaches the program.
  for ((run = 1; run <= runs; run++)); do
    echo "-- presses, run $run"
    "$build/bench/sound_at_press" --stdin-presses --program "$program" --rate "$rate" \
      --templates "$ENV_DIR/templates.bin" --cap-s 40 $(keep "presses-$run") 2>>"$ENV_DIR/app.log" || tail -n 3 "$ENV_DIR/app.log"
  done
  echo "-- the sound server stopped for 300 ms (processes $pids)"
  "$build/bench/sound_at_press" --stdin-presses --program "$program" --rate "$rate" \
    --templates "$ENV_DIR/templates.bin" --scenario pause --pause-pids "$pids" --cap-s 40 $(keep pause) \
    2>>"$ENV_DIR/app.log" || tail -n 3 "$ENV_DIR/app.log"
  wineserver -k
}

for server in $servers; do
  (run_server "$server") || echo "$server: could not run" >&2
done
