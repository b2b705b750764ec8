#!/usr/bin/env bash
# battues-bilan.exe --html, the class's page from a Windows console: over the same files, the
# page is the one Linux's battues-bilan writes, but for the line that says when it was made and
# the paths' Windows spelling.
#   test_windows_bilan_page.sh LINUX_BATTUES_BILAN
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup
bilan=$BATTUES_BUILD_DIR/battues-bilan.exe
linux_bilan=${1:?the Linux battues-bilan}
[[ -x $linux_bilan ]] || fail "no Linux battues-bilan at $linux_bilan: build the Linux program first"

class=$ENV_DIR/class
results_name="R"$'\xc3\xa9'"sultats.txt"
mkdir -p "$class/"$'\xc3\x89'"lodie/Solfanterra" "$class/karim"
# Days above 12: no date's order is left to the computer's settings, which differ.
printf 'R\xe9sultat des tests\r\n15/03/2024 14:07:09 Reconnaissance auditive de battues (D\xe9butants <b>) , Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, Rapidit\xe9: 7,90 sec., Note: 12,85\r\n20/03/2024 10:00:00 Reconnaissance auditive de battues , Questions: 10, Justes: 8, Fausses: 0, Abandons: 2, Rapidit\xe9: 5 sec., Note: 16\r\n' \
  >"$class/"$'\xc3\x89'"lodie/Solfanterra/$results_name"
printf 'R\xe9sultat des tests\r\n16/03/2024 09:00:00 Reconnaissance auditive de battues , Questions: 1, Justes: 0, Fausses: 0, Abandons: 0, Rapidit\xe9: 0 sec., Note: 21\r\nnot a line\r\n' \
  >"$class/karim/$results_name"

wine "$bilan" --html "Z:${ENV_DIR//\//\\}\\windows.html" "Z:${class//\//\\}" 2>"$ENV_DIR/errors.txt"
status=$?
[[ $status -eq 0 ]] || fail "exit $status: $(cat "$ENV_DIR/errors.txt")"
"$linux_bilan" --html "$ENV_DIR/linux.html" "$class" 2>/dev/null || fail "the Linux program's page: exit $?"
/usr/bin/python3 - "$ENV_DIR/windows.html" "$ENV_DIR/linux.html" <<'PY' || fail "the pages differ"
import difflib, re, sys
def page(name, windows):
    text = open(name, "rb").read().decode("utf-8")
    text = re.sub(r'<p id="fait">[^<]*</p>', "", text)
    if windows:
        # Z:\tmp\...\class\Élodie\... is /tmp/.../class/Élodie/... on Linux.
        text = re.sub(r"Z:\\[^<]*", lambda m: m.group(0)[2:].replace("\\", "/"), text)
    return text
windows, linux = page(sys.argv[1], True), page(sys.argv[2], False)
assert "Élodie" in linux and "Débutants &lt;b&gt;" in linux and "ligne illisible" in linux, linux[:2000]
if windows != linux:
    sys.stdout.writelines(difflib.unified_diff(linux.splitlines(True), windows.splitlines(True), "linux", "windows"))
    sys.exit(1)
PY
wine "$bilan" --html 'Z:\nonexistent\page.html' 'Z:\nonexistent\folder' >/dev/null 2>&1
[[ $? -eq 1 ]] || fail "a missing source does not exit with 1"
echo "PASS"
