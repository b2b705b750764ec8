#!/usr/bin/env bash
# battues-bilan.exe, the summary's CSV export as a Windows console program: it needs no library
# beyond Windows' own; over a folder of copies named after their pupils (accents included), one
# line of a teacher's exercise among them, it writes the CSV a French spreadsheet opens, and its
# exit codes say a missing source (1) and a command line it does not understand (2).
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup
bilan=$BATTUES_BUILD_DIR/battues-bilan.exe
problem=$(imports_only_system_dlls "$bilan") || fail "$problem"

copies=$ENV_DIR/copies
results_name="R"$'\xc3\xa9'"sultats.txt"
mkdir -p "$copies/"$'\xc3\x89'"lodie/Solfanterra" "$copies/karim"
printf 'R\xe9sultat des tests\r\n05/03/2024 14:07:09 Reconnaissance auditive de battues (D\xe9butants) , Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, Rapidit\xe9: 7,90 sec., Note: 12,85\r\n' \
  >"$copies/"$'\xc3\x89'"lodie/Solfanterra/$results_name"
printf 'R\xe9sultat des tests\r\n06/03/2024 09:00:00 Reconnaissance auditive de battues , Questions: 1, Justes: 0, Fausses: 0, Abandons: 0, Rapidit\xe9: 0 sec., Note: 21\r\n' \
  >"$copies/karim/$results_name"
windows_copies="Z:${copies//\//\\}"

wine "$bilan" --csv "Z:${ENV_DIR//\//\\}\\bilan.csv" --decimal-comma "$windows_copies" \
  2>"$ENV_DIR/errors.txt" || fail "exit $? over the copies: $(cat "$ENV_DIR/errors.txt")"
/usr/bin/python3 - "$ENV_DIR/bilan.csv" <<'PY' || fail "unexpected CSV: $(od -c "$ENV_DIR/bilan.csv" | head -20)"
import csv, io, sys
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"\xef\xbb\xbf"), data[:10]
rows = list(csv.reader(io.StringIO(data[3:].decode("utf-8")), delimiter=";"))
assert rows[0][:4] == ["Élève", "Nom complet", "Date et heure", "Exercice"], rows[0]
by_pupil = {r[0]: r for r in rows[1:]}
assert set(by_pupil) == {"Élodie", "karim"}, by_pupil
elodie = by_pupil["Élodie"]
assert elodie[2:10] == ["2024-03-05T14:07:09", "Débutants", "11", "9", "3", "2", "7,9", "12,85"], elodie
assert by_pupil["karim"][3] == "Exercice complet", by_pupil["karim"]
assert by_pupil["karim"][9] == "", by_pupil["karim"]  # no mark computed: an empty cell
PY
wine "$bilan" --csv - "$windows_copies" >"$ENV_DIR/out.csv" 2>/dev/null || fail "exit $? with --csv -"
grep -q '^"karim",' "$ENV_DIR/out.csv" || fail "nothing of karim's on the standard output: $(cat "$ENV_DIR/out.csv")"

# What Wine shows of a FIFO is no file Windows can read: the reason is Windows' own, with its code.
mkdir -p "$ENV_DIR/fifo/noah/Solfanterra"
mkfifo "$ENV_DIR/fifo/noah/Solfanterra/$results_name"
wine "$bilan" --csv - "Z:${ENV_DIR//\//\\}\\fifo" >/dev/null 2>"$ENV_DIR/fifo.txt"
grep -q "R"$'\xc3\xa9'"sultats.txt: erreur de lecture (.*, erreur Windows [0-9][0-9]*)" "$ENV_DIR/fifo.txt" ||
  fail "a FIFO's reason is not Windows': $(cat "$ENV_DIR/fifo.txt")"

wine "$bilan" --csv - 'Z:\nonexistent\folder' >/dev/null 2>&1
[[ $? -eq 1 ]] || fail "a missing source does not exit with 1"
wine "$bilan" "$windows_copies" >/dev/null 2>"$ENV_DIR/usage.txt"
[[ $? -eq 2 ]] || fail "without --csv it does not exit with 2"
grep -q -- "--csv" "$ENV_DIR/usage.txt" || fail "no usage text: $(cat "$ENV_DIR/usage.txt")"
echo "PASS"
