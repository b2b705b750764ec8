#!/usr/bin/env bash
# The real sound path makes sound: bravo played through TMidi and the FluidSynth port into a
# private null sink (of the sound server BATTUES_SOUND_SERVER names) is heard in the recording
# of its monitor, after silence. And
# with no SoundFont to be found, the port reports no device and says which package to install.
set -uo pipefail
build=${BATTUES_BUILD_DIR:?BATTUES_BUILD_DIR must name the build directory}
source "${BATTUES_SOURCE_DIR:?}/tests/e2e/test_env.sh"
play_signal=$build/tests/e2e/play_signal
[[ -x $play_signal ]] || play_signal=$build/play_signal

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Levels in dBFS: a played note peaks far above this, digital silence stays far below.
heard_peak_db=-30
silence_peak_db=-60

peak_db() {  # peak level of a WAV (or of a part of it: trim START LENGTH) in dBFS
  local file=$1; shift
  sox "$file" -n "$@" stats 2>&1 | awk '/^Pk lev dB/ {print ($4 == "-inf") ? -200 : $4}'
}
louder_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

env_setup
env_start_session_bus || exit 1
env_start_sound_server "${BATTUES_SOUND_SERVER:-pulseaudio}" 48000 || exit 1

recording=$ENV_DIR/bravo.wav
env_record_start "$recording" || exit 1
sleep 0.5  # silence before the signal
"$play_signal" bravo >"$ENV_DIR/play.out" 2>"$ENV_DIR/play.err" || fail "play_signal bravo exited with $?"
env_record_stop
grep -q "^devices 1" "$ENV_DIR/play.out" || fail "no output device: $(cat "$ENV_DIR/play.err")"
[[ -s $ENV_DIR/play.err ]] && fail "the sound path printed to stderr: $(cat "$ENV_DIR/play.err")"

before=$(peak_db "$recording" trim 0 0.4)
whole=$(peak_db "$recording")
louder_than "$silence_peak_db" "$before" || fail "no silence before bravo (peak $before dBFS)"
louder_than "$whole" "$heard_peak_db" || fail "bravo was not heard (peak $whole dBFS)"
louder_than 0 "$whole" || fail "bravo clips (peak $whole dBFS)"
echo "silence before: $before dBFS, bravo peak: $whole dBFS"

empty=$ENV_DIR/no-soundfonts
mkdir -p "$empty"
"$play_signal" --soundfonts "$empty/default-GM.sf2" bravo >"$ENV_DIR/none.out" 2>"$ENV_DIR/none.err"
status=$?
((status == 3)) || fail "without SoundFont play_signal exited with $status, not 3 (no device)"
grep -q "^devices 0" "$ENV_DIR/none.out" || fail "without SoundFont the port still reports a device"
grep -q "no General MIDI SoundFont found" "$ENV_DIR/none.err" || fail "no explanation: $(cat "$ENV_DIR/none.err")"
grep -q "sudo apt install timgm6mb-soundfont" "$ENV_DIR/none.err" || fail "the message does not name the package"

((failures == 0)) && echo "PASS" || exit 1
