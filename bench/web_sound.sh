#!/usr/bin/env bash
# What a pupil hears in Chromium over the real core, through the same private PulseAudio null
# sink as the desktop's benchmarks: each question's clicks against the metre's grid (goal: max
# 1 ms, median 0.3 ms off it), the clicks missing from it, and press → first click heard
# (goal: 60 ms). Measured as the desktop's are: the sink's monitor recorded in-process on the
# steady clock (monitor_record), the presses on the same clock, the three clicks' templates made
# by make_templates of the browser build's own sound (--carried: the carried notes, played as the
# page plays them, through the same sink) and found by sound_at_press --analyse against the
# metre and unit that fit, over the tempo range of the exercise the driver opens. The page places
# its notes on the audio context's clock, which is the sink's: the grid is counted in the
# recording's samples, and shown on the steady clock beside it (the sink's own rate as drift).
# Then the same run read by the end-to-end tests' energy onsets, for comparison.
#   bash bench/web_sound.sh [QUESTIONS]   (after tools/setup.sh test: build/ and build-web/site)
# Environment: KEEP_DIR keeps the recording, the presses, the templates and the tempo range
# (sound_at_press --analyse DIR --templates DIR/templates.bin --tempos $(cat DIR/tempos)
# --grid-in-samples [--verbose]).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BATTUES_SOURCE_DIR=$root
export BATTUES_LAYOUT_DUMP=${BATTUES_LAYOUT_DUMP:-$root/build/tests/web/layout_dump}
source "$root/tests/e2e/test_env.sh"
source "$root/tests/e2e/window_helpers.sh"
bench=$root/build/bench
desktop_start
record=${KEEP_DIR:-$ENV_DIR/record}
mkdir -p "$record" && rm -f "$record/recording" "$record/stop"
"$bench/make_templates" --carried --rate 48000 --out "$record/templates.bin" >"$ENV_DIR/templates.log" ||
  fail "no templates: $(cat "$ENV_DIR/templates.log")"
grep -E 'carried notes|detector|unseen' "$ENV_DIR/templates.log"
# The questions are drawn within the exercise's tempo range: the fit looks for their units only.
tempos=$(cd "$root/tests/web" && /usr/bin/python3 -c '
import tomllib, web_exercise
print("%d,%d" % tuple(tomllib.loads(web_exercise.EXERCISE)["tempo"]))') || fail "no tempo range in the exercise"
[[ -z ${KEEP_DIR:-} ]] || echo "$tempos" >"$record/tempos"
"$bench/monitor_record" --dir "$record" 2>"$ENV_DIR/monitor_record.log" &
recorder=$!
env_track_pid "$recorder"
for ((i = 0; i < 100; i++)); do [[ -e $record/recording ]] && break; sleep 0.1; done
[[ -e $record/recording ]] || fail "the recorder did not start: $(cat "$ENV_DIR/monitor_record.log")"
env_record_start "$ENV_DIR/sound.wav" || fail "cannot record"
/usr/bin/python3 "$root/bench/web_sound.py" "$root/build-web/site" "$ENV_DIR" "$ENV_DIR/sound.wav" "${1:-5}" \
  "$record/presses.txt" >"$ENV_DIR/presses.txt" 2>"$ENV_DIR/driver.log" ||
  { env_record_stop; touch "$record/stop"; fail "$(tail -20 "$ENV_DIR/driver.log")"; }
env_record_stop
touch "$record/stop"
wait "$recorder" || fail "the recorder failed: $(cat "$ENV_DIR/monitor_record.log")"
echo "== what the page said of its notes: $(grep -c 'dropped' "$ENV_DIR/driver.log") dropped"
grep -o 'battues: .*' "$ENV_DIR/driver.log" | head -20
echo "== the carried notes' templates, found as the desktop's benchmark finds its own"
"$bench/sound_at_press" --analyse "$record" --templates "$record/templates.bin" --tempos "$tempos" --grid-in-samples \
  ${VERBOSE:+--verbose} ||
  fail "the analysis failed"
echo "== energy onsets (tests/e2e/analyse_clicks.py), for comparison"
/usr/bin/python3 - "$ENV_DIR/sound.wav" "$ENV_DIR/presses.txt" <<'PY'
import statistics, sys
import os
sys.path.insert(0, os.path.join(os.environ["BATTUES_SOURCE_DIR"], "tests", "e2e"))
import analyse_clicks
rate, samples = analyse_clicks.read_mono(sys.argv[1])
# Each onset with its pitch: the three clicks' attacks differ, and the energy detector finds
# each pitch's onset at its own small offset, which a per-pitch constant takes out below.
onsets = [(o / rate, analyse_clicks.midi_note(analyse_clicks.pitch(rate, samples, o)))
          for o in analyse_clicks.onsets(rate, samples)
          if o + int((analyse_clicks.PITCH_FROM_S + analyse_clicks.PITCH_SPAN_S) * rate) < len(samples)]
deviations, latencies, missing_total, heard_total = [], [], 0, 0
residuals = []  # (pitch, signed residual ms) of every question
for line in open(sys.argv[2]):
    _, number, start, end = line.split()
    start, end = float(start), float(end)
    pitches = [n for t, n in onsets if start <= t < end]
    heard = [t for t, n in onsets if start <= t < end]
    if len(heard) < 3:
        print("question %s: %d clicks heard" % (number, len(heard)))
        continue
    period = statistics.median(b - a for a, b in zip(heard, heard[1:]))
    index = [round((t - heard[0]) / period) for t in heard]
    # The grid: a least-squares line through (beat index, onset).
    n, mean_i, mean_t = len(heard), statistics.fmean(index), statistics.fmean(heard)
    slope = sum((i - mean_i) * (t - mean_t) for i, t in zip(index, heard)) / sum((i - mean_i) ** 2 for i in index)
    signed = [(t - (mean_t + slope * (i - mean_i))) * 1000 for i, t in zip(index, heard)]
    off = [abs(r) for r in signed]
    residuals += list(zip(pitches, signed))
    missing = index[-1] + 1 - n
    latencies.append((heard[0] - start) * 1000)
    deviations += off
    missing_total += missing
    heard_total += n
    print("question %s: %d clicks, %d missing inside, beat %.1f ms, off the grid max %.3f ms median %.3f ms,"
          " press -> first click heard %.0f ms" % (number, n, missing, slope * 1000, max(off),
                                                    statistics.median(off), latencies[-1]))
if residuals:
    by_pitch = {}
    for pitch, r in residuals:
        by_pitch.setdefault(pitch, []).append(r)
    means = {pitch: statistics.fmean(rs) for pitch, rs in by_pitch.items()}
    corrected = [abs(r - means[pitch]) for pitch, r in residuals]
    print("per pitch, the mean offset off the grid: %s; less it, off the grid max %.3f ms, median %.3f ms"
          % (", ".join("%d: %+.3f ms" % (p, m) for p, m in sorted(means.items())), max(corrected),
             statistics.median(corrected)))
if deviations:
    print("all: %d clicks, %d missing inside the runs; off the grid max %.3f ms, median %.3f ms;"
          " press -> first click heard median %.0f ms, max %.0f ms"
          % (heard_total, missing_total, max(deviations), statistics.median(deviations),
             statistics.median(latencies), max(latencies)))
PY
