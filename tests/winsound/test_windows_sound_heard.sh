#!/usr/bin/env bash
# What the Windows sound path makes heard, under Wine: play_signal.exe plays a metre through
# TMidi and the Windows sound port (the carried notes mixed into a WASAPI shared-mode stream,
# which Wine hands to PulseAudio) into a private null sink, then, after a silence in which its
# stream is paused, the metre again. The recording of the sink's monitor holds both playbacks'
# clicks: all of them, in order and pitch, each where the metre's schedule puts it
# (check_metre_heard.py). And with no sound server there is no audio endpoint: no device, the
# no-device message and why.
set -uo pipefail
build=${BATTUES_BUILD_DIR:?BATTUES_BUILD_DIR must name the Windows build directory}
source "${BATTUES_SOURCE_DIR:?}/tests/e2e/test_env.sh"
play=$build/tests/winsound/play_signal.exe

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Metre 16, "2131" (2 notes of a unit, then 3): 84 60, 72 60 60 in every cycle, seven cycles
# and the closing note; at unite 334.2 ms the playing unit is 300 ms, as close as the click
# finder tells notes of one metre apart.
metre=16
unite=334.2
unit_ms=300
cycle=(84 60 72 60 60)

env_setup
env_start_session_bus || exit 1
env_start_pulse 48000 || exit 1
export WINEPREFIX=$ENV_DIR/wine WINEDEBUG=-all
wineboot -i >"$ENV_DIR/wineboot.log" 2>&1 || { echo "wineboot failed: $(tail -n 3 "$ENV_DIR/wineboot.log")" >&2; exit 1; }
# Wine's PulseAudio driver only: without a server there is then no endpoint, whatever sound
# cards the machine has.
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >>"$ENV_DIR/wineboot.log" 2>&1

# Long enough for the stream to be paused after the first playback (idle after 5 s).
silence_s=7
playback_s=12  # 36 clicks 300 ms apart, and the last one's tail

# Plays the metre, waits, checks that the stream is paused, plays it again; stdin closed, it ends.
play_twice() {
  local presses=$ENV_DIR/presses
  rm -f "$presses" && mkfifo "$presses" || return 1
  BATTUES_SOUND_LOG=1 wine "$play" --wait-go metre "$metre" "$unite" <"$presses" >"$ENV_DIR/play.out" 2>"$ENV_DIR/play.log" &
  local pid=$!
  exec 3>"$presses"
  env_wait_for grep -q "^devices" "$ENV_DIR/play.out"
  echo >&3
  sleep $((playback_s + silence_s))
  [[ -n $(env_playback_streams) ]] || fail "no stream kept after the first playback"
  [[ -z $(env_playing_streams) ]] || fail "the stream still plays ${silence_s} s after the metre: $(env_playing_streams)"
  echo >&3
  sleep "$playback_s"
  exec 3>&-
  wait "$pid"
}

# A playback that Wine spoiled (a dropout cut it too early to tell, or Wine's pace moved the
# notes before it, or Wine dropped sound the port had placed on the grid) is played again: four
# attempts at most.
recording=$ENV_DIR/metre.wav
for attempt in 1 2 3 4; do
  env_record_start "$recording" || exit 1
  sleep 0.5
  play_twice
  status=$?
  env_record_stop
  ((status == 0)) || { fail "play_signal.exe exited with $status: $(tail -n 5 "$ENV_DIR/play.log")"; break; }
  grep -q "^devices 1 driver wasapi" "$ENV_DIR/play.out" || { fail "no WASAPI output: $(cat "$ENV_DIR/play.out")"; break; }
  "/usr/bin/python3" "$BATTUES_SOURCE_DIR/tests/winsound/check_metre_heard.py" --port-log "$ENV_DIR/play.log" "$recording" 2 "$unit_ms" "${cycle[@]}" \
    >"$ENV_DIR/check.out"
  checked=$?
  cat "$ENV_DIR/check.out"
  ((checked == 2)) && { echo "(attempt $attempt: spoiled by Wine, played again)"; continue; }
  ((checked == 0)) || fail "the metre was not heard whole on its grid"
  break
done
((checked == 2)) && fail "Wine spoiled every attempt"
if ((failures)); then
  echo "-- the port's log:" >&2
  grep -v "^devices" "$ENV_DIR/play.log" | tail -n 60 >&2
fi

# No sound server: no endpoint.
env_stop_sound_server
wine "$play" bravo >"$ENV_DIR/none.out" 2>"$ENV_DIR/none.err"
status=$?
((status == 3)) || fail "without a sound server play_signal.exe exited with $status, not 3 (no device)"
grep -q "^devices 0" "$ENV_DIR/none.out" || fail "without a sound server the port still reports a device"
grep -q "Aucun instrument MIDI n'a été trouvé" "$ENV_DIR/none.err" || fail "no message: $(cat "$ENV_DIR/none.err")"
grep -q "wasapi said: " "$ENV_DIR/none.err" || fail "the output's failure is not told: $(cat "$ENV_DIR/none.err")"
wineserver -k

((failures == 0)) && echo "PASS" || exit 1
