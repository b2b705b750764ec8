#!/usr/bin/env bash
# A pupil's exercise in Chromium over the real core, in a private desktop (Xvfb, a PulseAudio
# null sink being recorded): the metre asked is heard, click by click, with its pitches; a wrong
# and a right answer move the scoreboard; the results file downloaded holds the header and the
# exercise's one line, in Windows-1252 with CR LF. The page's moves are web_exercise.py's.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
site=${BATTUES_WEB_SITE:-$BATTUES_SOURCE_DIR/build-web/site}
if [[ ! -f $site/battues.js ]]; then
  echo "no browser build in $site (tools/setup.sh web makes it)" >&2
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
desktop_start
export LC_ALL=C.UTF-8

env_record_start "$ENV_DIR/sound.wav" || fail "cannot record"
FAIL_RECORDING=$ENV_DIR/sound.wav
/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/web/web_exercise.py" "$BATTUES_LAYOUT_DUMP" "$site" "$ENV_DIR" \
  "$ENV_DIR/sound.wav" >"$ENV_DIR/driver.out" 2>"$ENV_DIR/driver.log" ||
  { env_record_stop; fail "$(cat "$ENV_DIR/driver.out"; tail -20 "$ENV_DIR/driver.log")"; }
env_record_stop
metre=$(awk '$1 == "metre" {print $2}' "$ENV_DIR/driver.out")
heard_until=$(awk '$1 == "heard_until" {print $2}' "$ENV_DIR/driver.out")
results=$(awk '$1 == "results" {print $2}' "$ENV_DIR/driver.out")
note "$(grep scoreboard "$ENV_DIR/driver.out")"

mapfile -t clicks < <(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" "$ENV_DIR/sound.wav" 0 "$heard_until")
# From the first cycle's accent heard: what comes before it is the sound's start-up (see the
# note printed), every click after it is the metre's, in order.
first=0
while ((first < ${#clicks[@]})) && [[ ${clicks[first]#* } != 84 ]]; do ((first++)); done
note "clicks before the first accent: $first (${clicks[*]:0:first})"
cycle=("${clicks[@]:first}")
((${#cycle[@]} >= 5)) || fail "only ${#cycle[@]} clicks heard from the first accent: ${clicks[*]}"
problem=$(pitches_against_cycle "$metre" "${cycle[@]}") || fail "$problem"
note "heard ${#cycle[@]} clicks of metre $metre from its accent: ${cycle[*]}"

/usr/bin/python3 - "$results" <<'PY' || fail "unexpected Résultats.txt: $(od -c "$results" | head -20)"
import re, sys
data = open(sys.argv[1], "rb").read()
header = "Résultat des tests\r\n".encode("cp1252")
assert data.startswith(header), data[:40]
line = data[len(header):]
wanted = rb"\d\d/\d\d/\d\d\d\d( \d\d:\d\d:\d\d)? Reconnaissance auditive de battues \(Essai navigateur\) , " \
         rb"Questions: 1, Justes: 1, Fausses: 1, Abandons: 0, Rapidit\xe9: [0-9,]+ sec\., Note: [0-9,]+\r\n"
assert re.fullmatch(wanted, line), line
PY
echo "PASS"
