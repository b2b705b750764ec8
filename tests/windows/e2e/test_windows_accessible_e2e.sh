#!/usr/bin/env bash
# The running program read by another process as a screen reader reads it (MSAA through
# AccessibleObjectFromWindow, tests/windows/msaa_reader.cpp): the buttons, the scoreboard, the
# board's 30 drawings by their metres' names with a press as their action; the question
# button's action, done from there, asks a question. Then a reader that listens from before the
# window shows, as one that runs does, hears the pupil's keys answered: the keys told once at the
# start and again on F1, the scoreboard on N, an arrow while a metre plays named at once with its row and column,
# each outcome with the grade, and Ctrl+Q's "Résultats enregistrés" read before the window goes.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup
export PULSE_SERVER=unix:$ENV_DIR/no-server-here

win_app_start
win_dismiss_box || fail "no box before the window: $(cat "$ENV_DIR/app.log")"
window=$(win_window 640x480) || fail "no main window"
wine "$BATTUES_BUILD_DIR/tests/windows/msaa_reader.exe" --press 1 --wait-ms 1500 \
  >"$ENV_DIR/read.txt" 2>"$ENV_DIR/reader.log" || fail "the reader failed: $(cat "$ENV_DIR/read.txt" "$ENV_DIR/reader.log")"
tr -d '\r' <"$ENV_DIR/read.txt" >"$ENV_DIR/read_lf.txt"
/usr/bin/python3 - "$ENV_DIR/read_lf.txt" <<'PY' || fail "unexpected reading: $(cat "$ENV_DIR/read_lf.txt")"
import sys
lines = [l.split(" | ") for l in open(sys.argv[1], encoding="utf-8").read().splitlines()]
rows = {}
for fields in lines:
    if len(fields) == 5:
        rows.setdefault(fields[0], []).append(fields)
names = ["1 temps", "2 temps réguliers", "2 temps 3+2", "2 temps 2+3", "3 temps réguliers",
         "3 temps 2+2+3", "3 temps 3+2+2", "3 temps 3+3+2", "3 temps 2+3+3", "4 temps réguliers",
         "4 temps 3+2+2+2", "4 temps 2+2+2+3", "4 temps 3+2+2+3", "4 temps 2+2+3+3",
         "4 temps 3+3+3+2", "5 temps 2+3", "5 temps 3+2", "6 temps 2+2+2", "6 temps 3+3",
         "7 temps 3+2+2", "7 temps 2+2+3", "8 temps 2+2+2+2", "8 temps 3+3+2", "8 temps 2+3+3",
         "9 temps 3+3+3", "9 temps 3+2+2+2", "9 temps 2+2+2+3", "10 temps 2+2+3+3",
         "11 temps 3+3+3+2", "12 temps 3+3+3+3"]
PUSH_BUTTON, TABLE, CELL, INVISIBLE = "43", "24", "29", 0x8000
assert rows["window"][0][2] == "Reconnaissance auditive de battues", rows["window"]
for m, name in enumerate(names, 1):
    _, role, shown, _, action = rows["board %d" % m][0]
    assert (role, shown, action) == (CELL, name, "Appuyer"), (m, rows["board %d" % m])
assert rows["child 5"][0][1:3] == [TABLE, "Tableau des battues"], rows["child 5"]
buttons = {"child 1": "Nouvelle question", "child 2": "Abandonner", "child 3": "Réécouter",
           "child 4": "Quitter"}
for path, name in buttons.items():
    assert rows[path][0][1:3] == [PUSH_BUTTON, name], rows[path]
before, after = rows["child 6"]
assert before[2] == "Questions: 0" and after[2] == "Questions: 1", (before, after)
# Asked: the question button is hidden, STOP is shown.
assert int(rows["child 1"][1][3]) & INVISIBLE and not int(rows["child 2"][1][3]) & INVISIBLE
PY
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers Escape ctrl+q
app_wait_end 15 || fail "the program did not end after Ctrl+Q"

# The keys, pressed by the reader on its own clock (ms after the window is read): a question,
# three arrows while its metre plays, Return on the frame's cell, Escape, F1, N, Ctrl+Q.
keys="SPACE@1000,RIGHT@3000,RIGHT@3600,DOWN@4200,RETURN@5200,ESCAPE@6400,F1@7400,N@8200,CTRLQ@9000"
wine "$BATTUES_BUILD_DIR/tests/windows/msaa_reader.exe" --listen-ms 11000 --keys "$keys" \
  >"$ENV_DIR/heard.txt" 2>"$ENV_DIR/listener.log" &
reader=$!
env_track_pid "$reader"
env_wait_for grep -q '^listening' "$ENV_DIR/heard.txt" || fail "the reader did not start: $(cat "$ENV_DIR/listener.log")"
win_app_start
win_dismiss_box || fail "no box before the window: $(cat "$ENV_DIR/app.log")"
window=$(win_window 640x480) || fail "no main window"
xdotool windowfocus --sync "$window" 2>/dev/null
wait "$reader" || fail "the reader failed: $(cat "$ENV_DIR/heard.txt" "$ENV_DIR/listener.log")"
app_wait_end 15 || fail "the program did not end after the reader's Ctrl+Q"
tr -d '\r' <"$ENV_DIR/heard.txt" >"$ENV_DIR/heard_lf.txt"
/usr/bin/python3 - "$ENV_DIR/heard_lf.txt" <<'PY' || fail "unexpected hearing: $(cat "$ENV_DIR/heard_lf.txt")"
import re, sys
lines = [l.split(" | ") for l in open(sys.argv[1], encoding="utf-8").read().splitlines()]
keys = [(int(f[1]), f[2]) for f in lines if f[0] == "key"]
events = [(int(f[1]), f[2], f[3], f[4] if len(f) > 4 else "") for f in lines if f[0] == "event"]
alerts = [(at, name) for at, kind, name, _ in events if kind == "alert"]
def after(at, kind):
    return next(e for e in events if e[1] == kind and e[0] >= at)
# Each arrow while the metre plays is told within 0.3 s of the key; the frame ends on cell 8.
for at, key in keys:
    if key in ("RIGHT", "DOWN"):
        focus = after(at, "focus")
        print("arrow -> focus: %d ms (%s)" % (focus[0] - at, focus[2]))
        assert focus[0] - at <= 300, (key, at, focus)
down = after(next(at for at, key in keys if key == "DOWN"), "focus")
assert down[2:] == ("3 temps 3+3+2", "ligne 2, colonne 2"), down
KEYS = "Touches : Espace, une question"
key_at = dict((key, at) for at, key in keys)
told_keys = [at for at, name in alerts if name.startswith(KEYS)]
# Once at the start, before any key, and once more on F1.
assert len(told_keys) == 2 and told_keys[0] < keys[0][0] and told_keys[1] >= key_at["F1"], alerts
outcomes = [name for at, name in alerts if key_at["RETURN"] <= at < key_at["F1"]]
assert outcomes and all(" sur 20" in name and "Note : " in name for name in outcomes), outcomes
scoreboard = [name for at, name in alerts if key_at["N"] <= at < key_at["CTRLQ"]]
# Return may have found the question's drawing: the counts are the question's either way.
assert scoreboard and re.match(r"1 question, \d justes?, \d fausses?, \d abandons?\. Note : [\d,]+ sur 20", scoreboard[0]), scoreboard
assert any(at >= key_at["CTRLQ"] and name == "Résultats enregistrés" for at, name in alerts), alerts
PY
grep -E '^(key|event [|] [0-9]+ [|] (alert|focus))' "$ENV_DIR/heard_lf.txt"
echo "PASS"
