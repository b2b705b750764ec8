#!/usr/bin/env bash
# The floor under the browser build's press → first click: Chromium with an empty page that
# plays one AudioBufferSourceNode (a 10 ms tone) at once on each press, through the same private
# PulseAudio null sink as bench/web_sound.sh, recorded in-process on the steady clock
# (monitor_record). For each latencyHint: what the context reports, and press → tone heard.
#   bash bench/web_audio_floor.sh [HINT[@load]...]   (default: interactive 0.01 playback;
#                                              HINT@load makes the context as the page loads; after
#                                              building build/bench/monitor_record)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BATTUES_SOURCE_DIR=$root
source "$root/tests/e2e/test_env.sh"
source "$root/tests/e2e/window_helpers.sh"
hints=("$@")
[[ ${#hints[@]} -gt 0 ]] || hints=(interactive 0.01 playback)
desktop_start
record=$ENV_DIR/record
mkdir -p "$record"
"$root/build/bench/monitor_record" --dir "$record" 2>"$ENV_DIR/monitor_record.log" &
recorder=$!
env_track_pid "$recorder"
for ((i = 0; i < 100; i++)); do [[ -e $record/recording ]] && break; sleep 0.1; done
[[ -e $record/recording ]] || fail "the recorder did not start: $(cat "$ENV_DIR/monitor_record.log")"
/usr/bin/python3 "$root/bench/web_audio_floor.py" "$ENV_DIR" "$record/presses.txt" "${hints[@]}" \
  2>"$ENV_DIR/driver.log" || { touch "$record/stop"; fail "$(tail -20 "$ENV_DIR/driver.log")"; }
touch "$record/stop"
wait "$recorder" || fail "the recorder failed: $(cat "$ENV_DIR/monitor_record.log")"
/usr/bin/python3 - "$record" <<'PY'
import array, statistics, sys
record = sys.argv[1]
rate = 48000
reads, presses = [], []
for line in open(record + "/presses.txt"):
    words = line.split()
    if words[0] == "press":
        presses.append((words[1], int(words[2]), int(words[3])))
for line in open(record + "/session.txt"):
    words = line.split()
    if words[0] == "read":
        reads.append((int(words[1]), int(words[2]), int(words[3])))
# Where sample 0 stands on the steady clock: each read's estimate, their median over the
# middle of the recording (the null sink delivers in step once the recorder has settled).
estimates = [ns - latency_us * 1000 - frames * 1e9 / rate for ns, frames, latency_us in reads]
middle = estimates[len(estimates) // 10: len(estimates) * 9 // 10]
zero_ns = statistics.median(middle)
samples = array.array("f")
with open(record + "/samples.f32", "rb") as f:
    samples.frombytes(f.read())
by_hint = {}
for hint, press_ns, release_ns in presses:
    start = max(0, int((press_ns - zero_ns) * rate / 1e9))
    onset = next((i for i in range(start, min(len(samples), start + rate)) if abs(samples[i]) > 0.05), None)
    if onset is None:
        print("%s: a press with no tone heard within 1 s" % hint)
        continue
    by_hint.setdefault(hint, []).append((zero_ns + onset * 1e9 / rate - press_ns) / 1e6)
for hint, delays in by_hint.items():
    # The first press makes the context: told apart from the presses on a running context.
    later = delays[1:]
    print("latencyHint %s: press -> tone heard: first press (the context made) %.1f ms; the next %d presses"
          " median %.1f ms, min %.1f, max %.1f" % (hint, delays[0], len(later), statistics.median(later),
                                                  min(later), max(later)))
PY
