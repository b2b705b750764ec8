#!/usr/bin/env bash
# The Windows program under Wine (Wine is not Windows: these figures say what Wine does, and
# nothing about a real Windows machine): its sizes, then from exec to its first window shown and
# to its main window shown, under Xvfb with a PulseAudio null sink and a session bus, as on a
# desktop. It installs battues-setup.exe silently into a new private prefix first. Wine's own
# server stays up through the runs, as a running Windows keeps its services; the first start
# still starts those services, the others find them running. Median of the runs after the first.
#   BATTUES_WINDOWS_BUILD_DIR=build-windows bash bench/windows_startup.sh [runs]
set -uo pipefail
: "${BATTUES_SOURCE_DIR:=$(cd "$(dirname "$0")/.." && pwd)}"
: "${BATTUES_WINDOWS_BUILD_DIR:=$BATTUES_SOURCE_DIR/build-windows}"
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
runs=${1:-10}
build=$BATTUES_WINDOWS_BUILD_DIR

size_of() { stat -c %s "$1"; }
echo "battues.exe as built (with debugging information): $(size_of "$build/battues.exe") bytes"
echo "battues-setup.exe: $(size_of "$build/battues-setup.exe") bytes"

desktop_start
export WINEPREFIX=$ENV_DIR/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
wineboot --init >/dev/null 2>&1 || { echo "no Wine prefix" >&2; exit 1; }
# No window manager on Xvfb: Wine must not wait for one, as a desktop's answers at once.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
wine "$build/battues-setup.exe" /S || { echo "the installer failed" >&2; exit 1; }
echo "battues.exe as installed: $(size_of "$(unix_program_dir)/battues.exe") bytes"
wineserver --kill
wineserver --wait
wineserver --persistent </dev/null >/dev/null 2>&1
trap 'wineserver --kill 2>/dev/null; env_cleanup' EXIT

median() { sort -n | sed -n "$((($1 + 1) / 2))p"; }
first_times=() main_times=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  win_app_start
  first=$(win_window) || { echo "no window: $(cat "$ENV_DIR/app.log")" >&2; exit 1; }
  shown=$(date +%s%N)
  [[ $(window_size "$first") == 640x480 ]] || win_dismiss_box
  window=$(win_window 640x480) || { echo "no main window" >&2; exit 1; }
  main=$(date +%s%N)
  first_times+=($(((shown - start) / 1000000)))
  main_times+=($(((main - start) / 1000000)))
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers ctrl+q
  app_wait_end 15 || kill "$APP_PID"
done
echo "exec to first window, ms (the first run starts Wine's server): ${first_times[*]}"
echo "  median of the runs after the first: $(printf '%s\n' "${first_times[@]:1}" | median $((runs - 1))) ms"
echo "exec to main window, ms (after the no-instrument box, dismissed at once, if one came): ${main_times[*]}"
echo "  median of the runs after the first: $(printf '%s\n' "${main_times[@]:1}" | median $((runs - 1))) ms"
