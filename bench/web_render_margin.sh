#!/usr/bin/env bash
# How far past the currentTime a page reads Chromium has already rendered, through the same
# private PulseAudio null sink as bench/web_sound.sh: the room a note started "at once" needs
# (web/core/note_placement.h, render_margin). For each margin tried: the trials, and how late
# those that started late were, in frames.
#   bash bench/web_render_margin.sh [TRIALS [MARGIN_FRAMES...]]   (default: 1200 trials over
#                                                                  0 144 288 480 672 768)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BATTUES_SOURCE_DIR=$root
source "$root/tests/e2e/test_env.sh"
source "$root/tests/e2e/window_helpers.sh"
trials=${1:-1200}
shift || true
margins=("$@")
[[ ${#margins[@]} -gt 0 ]] || margins=(0 144 288 480 672 768)
desktop_start
env_record_start "$ENV_DIR/impulses.wav" || fail "cannot record"
/usr/bin/python3 "$root/bench/web_render_margin.py" "$ENV_DIR" "$trials" "${margins[@]}" 2>"$ENV_DIR/driver.log" ||
  { env_record_stop; fail "$(tail -20 "$ENV_DIR/driver.log")"; }
env_record_stop
/usr/bin/python3 - "$ENV_DIR/impulses.wav" "$ENV_DIR/trials.json" <<'PY'
import array, collections, json, sys
data = open(sys.argv[1], "rb").read()[44:]
samples = array.array("h")
samples.frombytes(data[:len(data) // 4 * 4])
left = samples[0::2]
margins = json.load(open(sys.argv[2]))
# Each impulse: the largest sample near the first one above the noise floor.
peaks, i = [], 0
while i < len(left):
    if abs(left[i]) > 4000:
        peaks.append(max(range(i, min(i + 20, len(left))), key=lambda n: abs(left[n])))
        i += 100
    else:
        i += 1
gaps, k = [], 0
while k + 1 < len(peaks):
    if 4000 < peaks[k + 1] - peaks[k] < 5200:
        gaps.append(peaks[k + 1] - peaks[k])
        k += 2
    else:
        k += 1
if len(gaps) != len(margins):
    sys.exit("FAIL: %d trials scheduled, %d pairs heard" % (len(margins), len(gaps)))
late = collections.defaultdict(list)
for margin, gap in zip(margins, gaps):
    late[margin].append(4800 - gap)
for margin in sorted(late):
    lates = sorted(x for x in late[margin] if x != 0)
    told = ("; late by %s frames: rendered up to %d frames past currentTime" % (" ".join(map(str, lates)), margin + lates[-1])
            if lates else "")
    print("margin %d frames (%.2f ms): %d trials, %d started late%s" % (margin, margin / 48, len(late[margin]), len(lates), told))
PY
