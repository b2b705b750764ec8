#!/usr/bin/env bash
# The Windows tests' session: one X server and one Wine prefix for the whole test run, as the
# tests share them (a new prefix takes seconds, and the window tests need a display).
#   wine_session.sh start STATE      starts Xvfb (-noreset) and writes DISPLAY and its pid to STATE
#   wine_session.sh prefix STATE     makes a new prefix (WINEPREFIX): a clean Windows for each run
#   wine_session.sh run STATE CMD... runs CMD on that display
#   wine_session.sh stop STATE       ends what the prefix still runs, then the X server
set -uo pipefail
action=$1 state=$2
shift 2

load_state() {
  [[ -f $state ]] || { echo "wine_session: no session ($state); the start test did not run" >&2; exit 1; }
  # shellcheck source=/dev/null
  source "$state"
  export DISPLAY
}

case "$action" in
  start)
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/battues-wine-display.XXXXXX")
    mkfifo "$fifo" || exit 1
    # Its own session, so that it outlives this script until the stop test ends it.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" \
      >"$state.xvfb.log" 2>&1 </dev/null &
    pid=$!
    read -r -t 10 display <"$fifo"
    rm -f "$fifo"
    [[ -n ${display:-} ]] || { echo "wine_session: Xvfb did not start: $(tail -n 5 "$state.xvfb.log")" >&2; exit 1; }
    printf 'DISPLAY=:%s\nXVFB_PID=%s\n' "$display" "$pid" >"$state"
    ;;
  prefix)
    load_state
    # A server left by an earlier run would keep its desktop on that run's display.
    wineserver --kill 2>/dev/null
    wineserver --wait
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX" || exit 1
    # One server for the whole run, as a running Windows has its system processes: without it,
    # each test's program would start them again, and programs started side by side then wait
    # on each other's start for up to a minute. The stop test ends it.
    # Its system processes outlive this test: they write to a log of their own, not to ctest's
    # output, which would otherwise wait for them.
    wineserver --persistent </dev/null >>"$state.wine.log" 2>&1 || exit 1
    wineboot --init </dev/null >>"$state.wine.log" 2>&1 || { tail -n 5 "$state.wine.log" >&2; exit 1; }
    # No window manager runs on the test display: Wine must not wait for one (it waits two
    # seconds for each window it hides), as a desktop's manager answers at once.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >>"$state.wine.log" 2>&1 ||
      exit 1
    ;;
  run)
    load_state
    "$@"
    ;;
  stop)
    wineserver --kill 2>/dev/null
    wineserver --wait
    if [[ -f $state ]]; then
      # shellcheck source=/dev/null
      source "$state"
      kill "$XVFB_PID" 2>/dev/null
      rm -f "$state" "$state.wine.log" "$state.xvfb.log"
    fi
    ;;
  *) echo "usage: $0 start|prefix|run|stop STATE [CMD...]" >&2; exit 2 ;;
esac
