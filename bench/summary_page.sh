#!/usr/bin/env bash
# battues-bilan --html over the bench's big school (1,000 pupils' files of 1,000 lines each), in
# the same run as --csv over the same files: each one's exec-to-exit wall time and peak resident
# memory (GNU time), the page's size, and headless Chromium's time from the navigation's start
# to the page's table drawn. Goals: the page in at most 1.5 times the CSV's time, at most 10 MB,
# drawn in under 2 s. Files are in the page cache (read once before).
#   BATTUES_BUILD_DIR=build bash bench/summary_page.sh [runs] [pupils] [lines]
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
cat "$tree"/*/Solfanterra/* >/dev/null

median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

# One export: its wall time (ms) and peak RSS (MiB) appended to the named arrays.
measure() {
  local -n times=$1 rss=$2
  shift 2
  /usr/bin/time -f "%e %M" -o "$ENV_DIR/time.txt" "$program" "$@" 2>>"$ENV_DIR/errors.log" ||
    { echo "$program $*: failed: $(tail -3 "$ENV_DIR/errors.log")" >&2; exit 1; }
  read -r seconds kilobytes <"$ENV_DIR/time.txt"
  times+=($(awk -v s="$seconds" 'BEGIN{print int(s * 1000)}'))
  rss+=($((kilobytes / 1024)))
}

csv_times=() csv_rss=() page_times=() page_rss=()
# Alternated, so that both meet the same machine load.
for ((i = 0; i < runs; i++)); do
  measure csv_times csv_rss --csv "$ENV_DIR/out.csv" "$tree"
  measure page_times page_rss --html "$ENV_DIR/out.html" "$tree"
done
csv_median=$(printf '%s\n' "${csv_times[@]}" | median)
page_median=$(printf '%s\n' "${page_times[@]}" | median)
echo "--csv, exec to exit (ms), $runs runs: ${csv_times[*]}; median $csv_median; peak RSS (MiB): ${csv_rss[*]}"
echo "--html, exec to exit (ms), $runs runs: ${page_times[*]}; median $page_median; peak RSS (MiB): ${page_rss[*]}"
awk -v p="$page_median" -v c="$csv_median" 'BEGIN{printf "page / CSV time: %.2f (goal at most 1.5)\n", p / c}'
bytes=$(stat -c %s "$ENV_DIR/out.html")
awk -v b="$bytes" 'BEGIN{printf "page size: %d bytes, %.2f MB (goal at most 10 MB)\n", b, b / 1e6}'
echo "headless Chromium, navigation start to the table drawn ($runs runs, goal under 2 s):"
/usr/bin/python3 "$BATTUES_SOURCE_DIR/bench/page_load.py" "$ENV_DIR/out.html" "$runs"
