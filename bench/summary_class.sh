#!/usr/bin/env bash
# battues-bilan over a big school: 1,000 pupils' files of 1,000 lines each (1,000,000 exercises,
# about 140 MB), as the real program meets them.
#   - the window: from exec to its window mapped under Xvfb (scan, reading, table, summary and
#     chart all done before it maps), with the program's peak resident memory at that moment;
#   - the export: battues-bilan --csv, wall time and peak resident memory (GNU time).
# Files are in the page cache (read once before): a teacher's second look, not a cold disk.
#   BATTUES_BUILD_DIR=build bash bench/summary_class.sh [runs] [pupils] [lines]
set -uo pipefail
: "${BATTUES_SOURCE_DIR:=$(cd "$(dirname "$0")/.." && pwd)}"
: "${BATTUES_BUILD_DIR:=$BATTUES_SOURCE_DIR/build}"
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
runs=${1:-5}
pupils=${2:-1000}
lines=${3:-1000}
program=$BATTUES_BUILD_DIR/summary/battues-bilan

env_setup
tree=$ENV_DIR/class
echo "writing $pupils files of $lines lines..."
python3 "$BATTUES_SOURCE_DIR/bench/make_class_tree.py" "$tree" "$pupils" "$lines"
du -sh "$tree" | cut -f1 | sed 's/^/class tree: /'
cat "$tree"/*/Solfanterra/* >/dev/null

env_start_session_bus
env_start_xvfb

median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

window_times=()
window_rss=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  "$program" "$tree" >"$ENV_DIR/bilan.log" 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --pid "$pid" --name "Bilan des battues" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "battues-bilan ended: $(cat "$ENV_DIR/bilan.log")" >&2; exit 1; }
    sleep 0.005
  done
  end=$(date +%s%N)
  window_times+=($(((end - start) / 1000000)))
  window_rss+=($(awk '/VmHWM/{print int($2 / 1024)}' "/proc/$pid/status"))
  kill "$pid"
  wait "$pid" 2>/dev/null
done

csv_times=()
csv_rss=()
for ((i = 0; i < runs; i++)); do
  /usr/bin/time -f "%e %M" -o "$ENV_DIR/time.txt" "$program" --csv "$ENV_DIR/out.csv" "$tree" \
    2>>"$ENV_DIR/csv.log" || { echo "--csv failed: $(tail -3 "$ENV_DIR/csv.log")" >&2; exit 1; }
  read -r seconds kilobytes <"$ENV_DIR/time.txt"
  csv_times+=($(awk -v s="$seconds" 'BEGIN{print int(s * 1000)}'))
  csv_rss+=($((kilobytes / 1024)))
done
echo "CSV: $(du -h "$ENV_DIR/out.csv" | cut -f1), $(($(wc -l <"$ENV_DIR/out.csv") - 1)) rows"

echo "window, exec to mapped (ms), $runs runs: ${window_times[*]}; median $(printf '%s\n' "${window_times[@]}" | median)"
echo "window, peak RSS (MiB): ${window_rss[*]}"
echo "--csv, exec to exit (ms), $runs runs: ${csv_times[*]}; median $(printf '%s\n' "${csv_times[@]}" | median)"
echo "--csv, peak RSS (MiB): ${csv_rss[*]}"
