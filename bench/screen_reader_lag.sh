#!/usr/bin/env bash
# What a pupil with a screen reader waits for, over a whole exercise: the real program under
# Xvfb with a PulseAudio null sink recorded, keys sent through XTest, Orca reading it (its debug
# log timestamps what it says; no synthesizer). Each question: Space, three arrows along the
# first row while the metre plays, Return on the frame's drawing, then Escape if that was wrong.
# Printed: Space to the first click (from the recording), each arrow to Orca's name for it,
# Return to the outcome, Escape to "abandon", and the CPU the program took; the same keys with
# no screen reader for Space to the first click and the CPU. The recording's place in the time
# of day is known to a few tens of milliseconds, and xdotool holds each key for about 12 ms.
#   bash bench/screen_reader_lag.sh build [questions]
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-${BATTUES_BUILD_DIR:-$here/../build}}
questions=${2:-30}
export BATTUES_BUILD_DIR=$build BATTUES_SOURCE_DIR=$here/..
source "$here/../tests/e2e/test_env.sh"
source "$here/../tests/e2e/window_helpers.sh"
source "$here/../tests/e2e/screen_reader.sh"
export LC_ALL=C.UTF-8
((questions >= 1 && questions <= 30)) || fail "1 to 30 questions"

now_of_day() { date +%H:%M:%S.%N | awk -F: '{ printf "%.6f", $1 * 3600 + $2 * 60 + $3 }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
ticks_per_second=$(getconf CLK_TCK)

# Seconds from $2 (of the day) to Orca's first utterance after mark $1 matching pattern $3 (an
# extended regular expression: a drawing's "+" escaped).
lag_of() {
  local mark=$1 from=$2 pattern=$3 at tenths=$SPEECH_TIMEOUT_TENTHS
  until at=$(speech_times_after "$mark" | grep -E -m 1 -- "	$pattern" | cut -f1) && [[ -n $at ]]; do
    ((tenths-- > 0)) || { echo "timeout"; return 1; }
    sleep 0.05
  done
  awk -v a="$at" -v b="$from" 'BEGIN { printf "%.3f", a - b }'
}

# The recording's start in the time of day (the earliest of a few readings is the nearest).
record_origin() {
  local origin=0
  for _ in 1 2 3; do
    origin=$(awk -v n="$(now_of_day)" -v o="$(env_record_offset)" -v b="$origin" \
      'BEGIN { v = n - o; printf "%.3f", (b == 0 || v < b) ? v : b }')
    sleep 0.1
  done
  echo "$origin"
}

# Seconds from each Space (times of day in $2...) to the first click after it in recording $1.
first_click_lags() {
  local recording=$1 origin=$2
  shift 2
  /usr/bin/python3 "$here/../tests/e2e/analyse_clicks.py" "$recording" |
    awk -v o="$origin" -v keys="$*" '
      BEGIN { n = split(keys, k, " ") }
      { at[++c] = $1 + o }
      END {
        for (i = 1; i <= n; i++)
          for (j = 1; j <= c; j++)
            if (at[j] > k[i]) { printf "%.3f ", at[j] - k[i]; break }
      }'
}

summary() {
  local label=$1
  shift
  printf '%s\n' "$@" | grep -v timeout | sort -n | awk -v l="$label" -v all="$#" '
    { v[NR] = $1 } END {
      if (NR == 0) { printf "%-30s none measured\n", l; exit }
      printf "%-30s n=%d/%d  median %.3f s  90%% %.3f s  max %.3f s\n", l, NR, all, v[int((NR + 1) / 2)],
        v[int(NR * 0.9 + 0.999)], v[NR] }'
}

names=("1 temps" "2 temps réguliers" "2 temps 3+2" "2 temps 2+3" "3 temps réguliers" "3 temps 2+2+3")

# Asks every question with the keys above; with a screen reader ($1 = 1) each key waits for
# Orca's words and their lag is kept, else each waits a set time.
space_keys=() arrow_lags=() return_lags=() give_up_lags=() start_ticks=0 start=0
play_exercise() {
  local reader=$1 question cell=0 step=1 mark from outcome
  start_ticks=$(cpu_ticks) start=$(now_of_day)
  for ((question = 1; question <= questions; question++)); do
    space_keys+=("$(now_of_day)")
    xdotool key space
    sleep 0.6
    for _ in 1 2 3; do
      if ((cell + step > 6 || (cell > 0 && cell + step < 1))); then step=$((-step)); fi
      cell=$((cell + step))
      mark=$(speech_count 2>/dev/null || echo 0) from=$(now_of_day)
      if ((step > 0)); then xdotool key Right; else xdotool key Left; fi
      if ((reader)); then arrow_lags+=("$(lag_of "$mark" "$from" "${names[cell - 1]//+/\\+}")"); else sleep 0.4; fi
    done
    mark=$(speech_count 2>/dev/null || echo 0) from=$(now_of_day)
    xdotool key Return
    if ((reader)); then
      return_lags+=("$(lag_of "$mark" "$from" "(juste : |faux)")")
      outcome=$(speech_after "$mark" | grep -E -m 1 "^(juste : |faux)")
    else
      sleep 0.8
      outcome=faux
    fi
    if [[ $outcome == faux* ]]; then
      mark=$(speech_count 2>/dev/null || echo 0) from=$(now_of_day)
      xdotool key Escape
      if ((reader)); then give_up_lags+=("$(lag_of "$mark" "$from" "abandon : ")"); else sleep 0.8; fi
    fi
    sleep 1
  done
}

cpu_since_start() {
  awk -v t=$(($(cpu_ticks) - start_ticks)) -v hz="$ticks_per_second" -v s="$start" -v e="$(now_of_day)" \
    'BEGIN { printf "%.1f", 100 * t / hz / (e - s) }'
}

desktop_start
env_record_start "$ENV_DIR/blind.wav" || fail "the recorder did not start"
origin=$(record_origin)
app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
play_exercise 0
blind_cpu=$(cpu_since_start)
xdotool key ctrl+q
app_wait_end 10 || fail "the program did not quit"
env_record_stop
read -r -a blind_first_clicks <<<"$(first_click_lags "$ENV_DIR/blind.wav" "$origin" "${space_keys[@]}")"

screen_reader_start || fail "no screen reader"
space_keys=()
env_record_start "$ENV_DIR/reader.wav" || fail "the recorder did not start"
origin=$(record_origin)
app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
xdotool windowfocus --sync "$window" 2>/dev/null
speech_wait_for "Touches : " || fail "Orca was not told the keys"
play_exercise 1
reader_cpu=$(cpu_since_start)
mark=$(speech_count) from=$(now_of_day)
xdotool key ctrl+q
quit_lag=$(lag_of "$mark" "$from" "Résultats enregistrés")
app_wait_end 10 || fail "the program did not quit"
ended=$(awk -v e="$(now_of_day)" -v b="$from" 'BEGIN { printf "%.3f", e - b }')
env_record_stop
read -r -a reader_first_clicks <<<"$(first_click_lags "$ENV_DIR/reader.wav" "$origin" "${space_keys[@]}")"

echo "key to what follows, $questions questions, load $(cut -d' ' -f1-3 /proc/loadavg):"
summary "Space to first click, no Orca" "${blind_first_clicks[@]}"
summary "Space to first click, Orca" "${reader_first_clicks[@]}"
summary "arrow to name, metre playing" "${arrow_lags[@]}"
summary "Return to outcome" "${return_lags[@]}"
summary "Escape to \"abandon\"" "${give_up_lags[@]}"
echo "Ctrl+Q to \"Résultats enregistrés\": $quit_lag s; to the program's end: $ended s"
echo "program CPU over the exercise: ${reader_cpu}% of a core with Orca, ${blind_cpu}% without a screen reader"
