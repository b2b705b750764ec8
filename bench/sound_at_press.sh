#!/usr/bin/env bash
# What a pupil hears after a press, on each desktop sound server: the real program under Xvfb,
# pressed through its window, heard through PulseAudio or PipeWire (pipewire, wireplumber,
# pipewire-pulse) started as a desktop starts them, a null sink, and no stream but the program's
# and the benchmark's recorder on the sink's monitor. For each server: the click templates and
# their check, then RUNS runs of the press scenario and one of the 300 ms server pause.
#   cmake --build build --target make_templates sound_at_press
#   bash bench/sound_at_press.sh [build] [pulseaudio|pipewire|both]
# Environment: RATE (the sink's rate, default 48000), RUNS (default 3), CAP_S (longest stretch of a metre heard, default 20), CLICKS_DIR
# (a folder for every click found: question, ms after its press, note, match), KEEP_DIR (a folder
# where each run's recording, presses and templates are kept, for sound_at_press --analyse).
#
# WINDOWS_BUILD=build-windows measures the Windows program under Wine instead (Wine is not
# Windows: its WASAPI hands the stream to the sound server, whose buffering it does not tell):
# battues-setup.exe installed silently into a private prefix, the installed battues.exe pressed
# through its window as the Linux one is, Wine's server kept up between runs as a running
# Windows keeps its services.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-${BATTUES_BUILD_DIR:-$here/../build}}
servers=${2:-both}
runs=${RUNS:-3}
cap_s=${CAP_S:-20}
rate=${RATE:-48000}  # the sink's and the recording's; the graph's under PipeWire
[[ $servers == both ]] && servers="pulseaudio pipewire"
source "$here/../tests/e2e/test_env.sh"
windows_build=${WINDOWS_BUILD:-}

# The --keep option for run $1 of the current server, with the templates beside it.
keep() {
  [[ -n ${KEEP_DIR:-} ]] || return 0
  local dir=$KEEP_DIR/${windows_build:+windows-}$ENV_SERVER-$1
  mkdir -p "$dir" && cp "$ENV_DIR/templates.bin" "$dir/" && echo "--keep $dir"
}

run_server() {
  local server=$1
  env_setup
  env_start_session_bus || return 1
  env_start_sound_server "$server" "$rate" || return 1
  env_start_xvfb || return 1
  mkdir -p "$ENV_DIR/home"
  echo "== $server ($(pactl info | sed -n 's/^Server Name: //p'))${windows_build:+, the Windows program under $(wine --version)}"
  "$build/bench/make_templates" --rate "$rate" --out "$ENV_DIR/templates.bin" || return 1
  local program=("--program" "$build/battues") pause_cap=(--cap-s 14)
  [[ -n $windows_build ]] && { windows_program || return 1; }
  local pids clicks=()
  [[ -n ${CLICKS_DIR:-} ]] && clicks=(--clicks-out "$CLICKS_DIR/clicks_$server.txt")
  pids=$(IFS=,; echo "${ENV_SERVER_PIDS[*]}")
  for ((run = 1; run <= runs; run++)); do
    echo "-- presses, run $run"
    HOME=$ENV_DIR/home "$build/bench/sound_at_press" "${program[@]}" --rate "$rate" \
      --templates "$ENV_DIR/templates.bin" --cap-s "$cap_s" "${clicks[@]}" $(keep "presses-$run") 2>>"$ENV_DIR/app.log" || tail -n 3 "$ENV_DIR/app.log"
  done
  echo "-- the sound server stopped for 300 ms (processes $pids)"
  HOME=$ENV_DIR/home "$build/bench/sound_at_press" "${program[@]}" --rate "$rate" \
    --templates "$ENV_DIR/templates.bin" --scenario pause --pause-pids "$pids" "${pause_cap[@]}" $(keep pause) \
    2>>"$ENV_DIR/app.log" || tail -n 3 "$ENV_DIR/app.log"
  if [[ -n $windows_build ]]; then wineserver -k; fi
}

# The installed Windows program, as the program sound_at_press starts: a private prefix with
# Wine's PulseAudio driver only, no window manager to wait for (none runs on Xvfb).
windows_program() {
  local setup=$windows_build/battues-setup.exe wrapper=$ENV_DIR/battues_under_wine
  [[ -f $setup ]] || { echo "no $setup: build the Windows program first" >&2; return 1; }
  source "$here/../tests/windows/e2e/wine_helpers.sh"
  export WINEPREFIX=$ENV_DIR/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  wineboot -i >"$ENV_DIR/wineboot.log" 2>&1 || return 1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >>"$ENV_DIR/wineboot.log" 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$ENV_DIR/wineboot.log" 2>&1
  wine "$setup" /S >>"$ENV_DIR/wineboot.log" 2>&1 || { echo "the installer failed" >&2; return 1; }
  wineserver --wait
  wineserver --persistent </dev/null >/dev/null 2>&1
  printf '#!/bin/sh\nexec wine "%s"\n' "$WIN_PROGRAM" >"$wrapper" && chmod +x "$wrapper"
  program=(--program "$wrapper")
}

for server in $servers; do
  # Each server in its own shell: its own private directory, its own cleanup.
  (run_server "$server") || echo "$server: could not run" >&2
done
