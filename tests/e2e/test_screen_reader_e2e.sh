#!/usr/bin/env bash
# The exercise as a pupil who cannot see the board does it, with Orca: the keys are told once
# after the window's name; Space asks; while the metre plays the arrows name the drawings with
# at most one click between the key and the name; F1 asked during the metre is told only once
# it has stopped; Return answers and Orca says right or wrong with the grade, a cell pressed
# through its accessible action answers too, Escape gives up and Orca says the metre; N tells
# the scoreboard; the board is a table; Ctrl+Q is told "Résultats enregistrés" before the
# program ends. None of our speech falls between a metre's first and last click: Orca's log
# says when it spoke, the null sink's recording when each click sounded.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/screen_reader.sh"
export LC_ALL=C.UTF-8
desktop_start
screen_reader_start || fail "no screen reader"
tree() { /usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/accessible_tree.py" "$@"; }
said() { echo "Orca said: $(speech_after "${1:-0}" | tr '\n' '|')"; }
now_of_day() { date +%H:%M:%S.%N | awk -F: '{ printf "%.6f", $1 * 3600 + $2 * 60 + $3 }'; }
# What the program itself tells, as against Orca's names of what has the focus and its echo of
# the keys.
ours='^(Touches : |juste : |faux|abandon : |question [0-9]|[0-9]+ questions?, |Résultats |Exercice )'

recording=$ENV_DIR/sound.wav
env_record_start "$recording" || fail "the recorder did not start"
# Where the recording's start lies in the time of day: its written length lags what it has
# heard by a few tens of milliseconds, so the earliest of a few readings is the nearest.
origin=0
for _ in 1 2 3; do
  origin=$(awk -v n="$(now_of_day)" -v o="$(env_record_offset)" -v b="$origin" \
    'BEGIN { v = n - o; printf "%.3f", (b == 0 || v < b) ? v : b }')
  sleep 0.1
done

app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
xdotool windowfocus --sync "$window" 2>/dev/null
speech_wait_for "Touches : Espace" || fail "the keys were not told. $(said)"
speech_lines | grep -n -m 1 -F "Reconnaissance auditive de battues" >/dev/null || fail "the window was not named. $(said)"
name_line=$(speech_lines | grep -n -m 1 -F "Reconnaissance auditive de battues" | cut -d: -f1)
keys_line=$(speech_lines | grep -n -m 1 -F "Touches : Espace" | cut -d: -f1)
((name_line < keys_line)) || fail "the keys were told before the window's name. $(said)"
for key in "Espace" "Flèches et Entrée" "R," "Échap" "N," "F1" "Contrôle Q"; do
  speech_lines | grep -m 1 "^Touches : " | grep -q -F "$key" || fail "the keys do not name $key. $(said)"
done

# Ask, then move the frame while the metre plays: each arrow names the drawing reached.
question_mark=$(speech_count)
space_at=$(now_of_day)
xdotool key space
sleep 0.6
arrow_keys=() arrow_names=()
for step in "Right:1 temps" "Right:2 temps réguliers"; do
  mark=$(speech_count)
  arrow_keys+=("$(now_of_day)")
  xdotool key "${step%%:*}"
  speech_wait_for "${step#*:}" "$mark" || fail "${step%%:*} did not name \"${step#*:}\". $(said "$mark")"
  arrow_names+=("$(speech_times_after "$mark" | grep -F -m 1 -- "${step#*:}" | cut -f1)")
done
# The keys, asked for while the metre plays: told once it stops, after its last click.
keys_mark=$(speech_count)
xdotool key F1
sleep 0.5

# Returns the outcome Orca told after MARK: "juste : …", "faux…" or "abandon : …".
outcome_after() {
  local tenths=$SPEECH_TIMEOUT_TENTHS line
  while ((tenths-- > 0)); do
    line=$(speech_after "$1" | grep -E -m 1 "^(juste : |faux|abandon : )")
    if [[ -n $line ]]; then echo "${line%.}"; return 0; fi
    sleep 0.1
  done
  return 1
}

right=0 wrong=0 given_up=0 answer=""
mark=$(speech_count)
stop_at=$(now_of_day)
xdotool key Return
outcome=$(outcome_after "$mark") || fail "Return told no outcome. $(said "$mark")"
note "Return on 2 temps réguliers: $outcome"
if [[ $outcome == faux* ]]; then
  [[ $outcome == "faux. Note : 0 sur 20" ]] || fail "the wrong answer told \"$outcome\""
  wrong=1
  # Pressed as a switch or another assistive technology would: the cell's "press" action.
  mark=$(speech_count)
  tree press battues 1 || fail "the first cell could not be pressed through AT-SPI"
  outcome=$(outcome_after "$mark") || fail "the press action told no outcome. $(said "$mark")"
  note "press action on 1 temps: $outcome"
  if [[ $outcome == faux* ]]; then
    wrong=2
    mark=$(speech_count)
    xdotool key Escape
    outcome=$(outcome_after "$mark") || fail "Escape told no outcome. $(said "$mark")"
    [[ $outcome =~ ^abandon\ :\ (.*)\.\ Note\ :\ 0\ sur\ 20$ ]] || fail "Escape told \"$outcome\""
    given_up=1
    answer=${BASH_REMATCH[1]}
  else
    [[ $outcome == "juste : 1 temps. Note : 10 sur 20" ]] || fail "the press on 1 temps told \"$outcome\""
    right=1
    answer="1 temps"
  fi
else
  [[ $outcome == "juste : 2 temps réguliers. Note : 20 sur 20" ]] || fail "Return told \"$outcome\""
  right=1
  answer="2 temps réguliers"
fi
speech_wait_for "Touches : Espace" "$keys_mark" || fail "F1 during the metre was never told. $(said "$keys_mark")"
keys_told=$(speech_times_after "$keys_mark" | grep -m 1 -F "Touches : Espace" | cut -f1)

mark=$(speech_count)
xdotool key n
speech_wait_for "1 question, $right juste, $wrong fausse" "$mark" || fail "N told no scoreboard. $(said "$mark")"

# The window over AT-SPI: a frame of what is on screen, in reading order, the board a table,
# the answer under it as told, nothing hidden or empty, and the outcomes' status bar last.
children=$(tree children battues) || fail "the window could not be read over AT-SPI"
expected="label|Reconnaissance auditive de battues
table|Tableau des battues
label|$answer
push button|Nouvelle question
push button|Réécouter
label|Questions: 1
label|Justes : $right
label|Fausses : $wrong
label|Abandons : $given_up"
[[ $(head -n 9 <<<"$children") == "$expected" ]] || fail "the window reads:
$children
expected it to begin:
$expected"
tail -n 4 <<<"$children" | grep -q "^label|Réflexion moy.: " || fail "no average time in: $children"
[[ $(tail -n 2 <<<"$children") == "push button|Quitter
status bar|" ]] || fail "the window does not end with quit and the status bar: $children"

mark=$(speech_count)
xdotool key ctrl+q
app_wait_end 10 || fail "Ctrl+Q did not end the program"
ended_at=$(now_of_day)
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
saved=$(speech_times_after "$mark" | grep -m 1 -F "Résultats enregistrés" | cut -f1)
[[ -n $saved ]] || fail "the quit was not told. $(said "$mark")"
awk -v s="$saved" -v e="$ended_at" 'BEGIN { exit !(s < e) }' || fail "\"Résultats enregistrés\" came after the end"
results=$ENV_DIR/home/Solfanterra/$'R\xc3\xa9sultats.txt'
line="Questions: 1, Justes: $right, Fausses: $wrong, Abandons: $given_up"
grep -a -q "$line" "$results" 2>/dev/null || fail "expected \"$line\": $(cat -A "$results" 2>&1)"

# The metre's clicks, in the time of day: from the first after Space to the last of its pitches
# before a signal's (bravo, erreur or the give-up's notes).
sleep 0.3
env_record_stop
# A failure from here on names the recording's dropouts too.
FAIL_RECORDING=$recording
mapfile -t metre < <(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$recording" |
  awk -v o="$origin" -v from="$space_at" '
    { at = $1 + o }
    at < from { next }
    $2 != 84 && $2 != 72 && $2 != 60 { exit }
    { printf "%.3f\n", at }')
((${#metre[@]} >= 2)) || fail "only ${#metre[@]} clicks of the metre heard"
first=${metre[0]} last=${metre[-1]}
note "metre: ${#metre[@]} clicks from $first to $last; Space at $space_at, Return at $stop_at"

# Each arrow named with at most one click between the key and the name.
for i in "${!arrow_keys[@]}"; do
  between=$(printf '%s\n' "${metre[@]}" | awk -v k="${arrow_keys[i]}" -v n="${arrow_names[i]}" '$1 > k && $1 < n' | wc -l)
  note "arrow $((i + 1)): named $(awk -v k="${arrow_keys[i]}" -v n="${arrow_names[i]}" 'BEGIN { printf "%.3f", n - k }') s after the key, $between clicks between"
  ((between <= 1)) || fail "arrow $((i + 1)) was named $between clicks after its key"
done
# The keys asked for during the metre were told after its last click.
awk -v t="$keys_told" -v l="$last" 'BEGIN { exit !(t > l - 0.05) }' ||
  fail "F1 was told at $keys_told, before the metre's last click at $last"
# None of our speech between the first and the last click (the recording's time is known to
# a few tens of milliseconds).
while IFS=$'\t' read -r at words; do
  [[ $words =~ $ours ]] || continue
  if awk -v t="$at" -v f="$first" -v l="$last" 'BEGIN { exit !(t > f + 0.05 && t < l - 0.05) }'; then
    fail "\"$words\" was told at $at, between the metre's clicks ($first to $last)"
  fi
done < <(speech_times_after "$question_mark")
echo "PASS"
