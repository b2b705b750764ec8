#!/usr/bin/env bash
# The exercise as a pupil who cannot see the board does it, with Orca: the arrows name the
# drawings, Space asks and Orca says the question's number, Return answers and Orca says right
# or wrong, a cell pressed through its accessible action answers too, Escape gives up and Orca
# says the metre, which is what the label under the board shows; the window reads as a frame
# of what is on screen; Ctrl+Q quits with the save. What Orca says is read from its own log.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/screen_reader.sh"
export LC_ALL=C.UTF-8
desktop_start
screen_reader_start || fail "no screen reader"
tree() { /usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/accessible_tree.py" "$@"; }
said() { echo "Orca said: $(speech_after "${1:-0}" | tr '\n' '|')"; }

app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
xdotool windowfocus --sync "$window" 2>/dev/null
speech_wait_for "Reconnaissance auditive de battues" || fail "the window was not named. $(said)"

# Ask, then look for the answer while the metre plays: each arrow names the drawing reached.
mark=$(speech_count)
xdotool key space
speech_wait_for "question 1" "$mark" || fail "the question was not told. $(said "$mark")"
for step in "Right:1 temps" "Right:2 temps réguliers" "Down:3 temps 3+3+2"; do
  mark=$(speech_count)
  xdotool key "${step%%:*}"
  speech_wait_for "${step#*:}" "$mark" || fail "${step%%:*} did not name \"${step#*:}\". $(said "$mark")"
done

# Returns the outcome Orca told after MARK: "juste : …", "faux" or "abandon : …".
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
xdotool key Return
outcome=$(outcome_after "$mark") || fail "Return told no outcome. $(said "$mark")"
note "Return on 3 temps 3+3+2: $outcome"
if [[ $outcome == "faux" ]]; then
  wrong=1
  # Pressed as a switch or another assistive technology would: the cell's "press" action.
  mark=$(speech_count)
  tree press battues 1 || fail "the first cell could not be pressed through AT-SPI"
  outcome=$(outcome_after "$mark") || fail "the press action told no outcome. $(said "$mark")"
  note "press action on 1 temps: $outcome"
  if [[ $outcome == "faux" ]]; then
    wrong=2
    mark=$(speech_count)
    xdotool key Escape
    outcome=$(outcome_after "$mark") || fail "Escape told no outcome. $(said "$mark")"
    [[ $outcome == "abandon : "* ]] || fail "Escape told \"$outcome\""
    given_up=1
    answer=${outcome#abandon : }
  else
    [[ $outcome == "juste : 1 temps" ]] || fail "the press on 1 temps told \"$outcome\""
    right=1
    answer="1 temps"
  fi
else
  [[ $outcome == "juste : 3 temps 3+3+2" ]] || fail "Return on 3 temps 3+3+2 told \"$outcome\""
  right=1
  answer="3 temps 3+3+2"
fi

# The window over AT-SPI: a frame of what is on screen, in reading order, the answer under the
# board as told, nothing hidden or empty, and the outcomes' status bar last.
children=$(tree children battues) || fail "the window could not be read over AT-SPI"
expected="label|Reconnaissance auditive de battues
panel|Tableau des battues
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

xdotool key ctrl+q
app_wait_end 10 || fail "Ctrl+Q did not end the program"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
results=$ENV_DIR/home/Solfanterra/$'R\xc3\xa9sultats.txt'
line="Questions: 1, Justes: $right, Fausses: $wrong, Abandons: $given_up"
grep -a -q "$line" "$results" 2>/dev/null || fail "expected \"$line\": $(cat -A "$results" 2>&1)"
echo "PASS"
