#!/usr/bin/env bash
# What a pupil with a screen reader waits for: the real program under Xvfb with a PulseAudio
# null sink, keys sent through XTest, Orca reading it (its debug log timestamps what it says;
# no synthesizer). Each round asks a question (Space), moves the frame three times along the
# first row while the metre plays and gives up (Escape); it prints the time from each key to
# Orca's words for it. A key made while the metre plays waits, as without a screen reader, for
# the message processing after the note that sounds (up to 1.35 s at the slowest tempo); Qt
# hands each key to the screen reader first and takes it back at a message processing, so it
# may wait for the next note too.
# Then the CPU the program took during the rounds, against the same keys with no screen reader.
#   bash bench/screen_reader_lag.sh build [rounds]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-${BATTUES_BUILD_DIR:-$here/../build}}
rounds=${2:-5}
export BATTUES_BUILD_DIR=$build BATTUES_SOURCE_DIR=$here/..
source "$here/../tests/e2e/test_env.sh"
source "$here/../tests/e2e/window_helpers.sh"
source "$here/../tests/e2e/screen_reader.sh"
export LC_ALL=C.UTF-8
((rounds >= 1 && rounds <= 30)) || fail "1 to 30 rounds"

now_of_day() { date +%H:%M:%S.%N | awk -F: '{ printf "%.6f", $1 * 3600 + $2 * 60 + $3 }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
ticks_per_second=$(getconf CLK_TCK)

# Seconds from $2 (of the day) to Orca's first utterance after mark $1 holding $3.
lag_of() {
  local mark=$1 from=$2 text=$3 at
  speech_wait_for "$text" "$mark" || { echo "timeout"; return 1; }
  at=$(speech_times_after "$mark" | grep -F -m 1 -- "$text" | cut -f1)
  awk -v a="$at" -v b="$from" 'BEGIN { printf "%.3f", a - b }'
}

# The same keys, at the pace the screen reader's round took, for the CPU the program takes.
play_rounds_blind() {
  local round
  for ((round = 1; round <= rounds; round++)); do
    xdotool key space; sleep 1.5
    for key in Right Right Left; do xdotool key "$key"; sleep 1.2; done
    xdotool key Escape; sleep 1
  done
}

desktop_start
app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
start_ticks=$(cpu_ticks) start=$(now_of_day)
play_rounds_blind
blind_cpu=$(awk -v t=$(($(cpu_ticks) - start_ticks)) -v hz="$ticks_per_second" -v s="$start" -v e="$(now_of_day)" \
  'BEGIN { printf "%.1f", 100 * t / hz / (e - s) }')
xdotool key ctrl+q
app_wait_end 10 || fail "the program did not quit"

screen_reader_start || fail "no screen reader"
app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
xdotool windowfocus --sync "$window" 2>/dev/null
speech_wait_for "Reconnaissance auditive de battues" || fail "Orca did not name the window"
# The first row, which the frame goes along and back, never against an edge (where it would
# not move, and nothing would be said).
names=("1 temps" "2 temps réguliers" "2 temps 3+2" "2 temps 2+3" "3 temps réguliers" "3 temps 2+2+3")
question_lags=() arrow_lags=() give_up_lags=()
start_ticks=$(cpu_ticks) start=$(now_of_day) cell=0 step=1
for ((round = 1; round <= rounds; round++)); do
  mark=$(speech_count) from=$(now_of_day)
  xdotool key space
  question_lags+=("$(lag_of "$mark" "$from" "question $round")")
  for _ in 1 2 3; do
    if ((cell + step > 6 || (cell > 0 && cell + step < 1))); then step=$((-step)); fi
    cell=$((cell + step))
    mark=$(speech_count) from=$(now_of_day)
    if ((step > 0)); then xdotool key Right; else xdotool key Left; fi
    arrow_lags+=("$(lag_of "$mark" "$from" "${names[cell - 1]}")")
  done
  mark=$(speech_count) from=$(now_of_day)
  xdotool key Escape
  give_up_lags+=("$(lag_of "$mark" "$from" "abandon : ")")
  sleep 1
done
reader_cpu=$(awk -v t=$(($(cpu_ticks) - start_ticks)) -v hz="$ticks_per_second" -v s="$start" -v e="$(now_of_day)" \
  'BEGIN { printf "%.1f", 100 * t / hz / (e - s) }')
xdotool key ctrl+q
app_wait_end 10 || fail "the program did not quit"

summary() {
  local label=$1
  shift
  printf '%s' "$*" | tr ' ' '\n' | sort -n | awk -v l="$label" '
    { v[NR] = $1 } END { printf "%-34s n=%d  median %.3f s  max %.3f s  (%s)\n", l, NR, v[int((NR + 1) / 2)], v[NR], "all: " ORS_all }' ORS_all="$*"
}
echo "key to Orca's words, $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg):"
summary "Space to \"question N\"" "${question_lags[@]}"
summary "arrow while the metre plays" "${arrow_lags[@]}"
summary "Escape to \"abandon : …\"" "${give_up_lags[@]}"
echo "program CPU over the rounds: ${reader_cpu}% of a core with Orca, ${blind_cpu}% without a screen reader"
