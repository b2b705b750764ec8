#!/usr/bin/env bash
# "Bilan de la classe" from the Start menu, as a teacher uses it on Windows: a window program
# (no console); its folder dialog opens on C:\Solfanterra, its save dialog proposes "Bilan de
# la classe.html" in Documents, and the page, the class's, opens in the default browser (Wine's
# winebrowser, told here to run a recorder). The same with the folder and the page given on its
# command line; a folder that is not there gives a French box and writes nothing; with no
# program for web pages, a box says where the page is; Cancel ends quietly. It runs in a
# Windows of its own: its Documents is the test's, not the user's home, and the browser and the
# .html association it sets stay there.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup
export HOME=$ENV_DIR/home XDG_CONFIG_HOME=$ENV_DIR/home/.config
mkdir -p "$HOME"
trap 'win_private_prefix_end; env_cleanup' EXIT
win_private_prefix || fail "no Windows of the test's own"

program=$(unix_program_dir)/battues-bilan-page.exe
subsystem=$(x86_64-w64-mingw32-objdump -p "$program" | grep '^Subsystem')
grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)$' <<<"$subsystem" ||
  fail "battues-bilan-page.exe is not a window program: $subsystem"
documents="$(unix_drive_c)/users/$(id -un)/Documents"
[[ $(readlink -f "$documents") == "$HOME"* ]] || fail "Documents is not the test's: $(readlink -f "$documents")"

# The default browser: winebrowser, which runs the first of its "Browsers"; .html goes to it as
# Wine's own HTML engine registers it (that engine is left out of the tests' prefixes).
browsed=$ENV_DIR/browsed.txt
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$browsed" >"$ENV_DIR/browser.sh"
chmod +x "$ENV_DIR/browser.sh"
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$ENV_DIR/browser.sh" /f >/dev/null &&
  wine reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null || fail "cannot name the test's browser"

# The collected copies, one folder per pupil, in C:\Solfanterra.
results_name="R"$'\xc3\xa9'"sultats.txt"
collect() {
  mkdir -p "$1/"$'\xc3\x89'"lodie" "$1/karim"
  printf 'R\xe9sultat des tests\r\n05/03/2024 14:07:09 Reconnaissance auditive de battues (D\xe9butants) , Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, Rapidit\xe9: 7,90 sec., Note: 12,85\r\n' \
    >"$1/"$'\xc3\x89'"lodie/$results_name"
  printf 'R\xe9sultat des tests\r\n06/03/2024 09:00:00 Reconnaissance auditive de battues , Questions: 4, Justes: 3, Fausses: 1, Abandons: 0, Rapidit\xe9: 3 sec., Note: 15\r\n' \
    >"$1/karim/$results_name"
}
collect "$(unix_drive_c)/Solfanterra"

# Fails unless the page $1 is the class's: one row for each pupil of the fixture.
class_page() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from html.parser import HTMLParser
class Rows(HTMLParser):
    def __init__(self):
        super().__init__(); self.inside = False; self.pupils = []
    def handle_starttag(self, tag, attrs):
        if tag == "th" and ("scope", "row") in attrs: self.inside = True; self.pupils.append("")
    def handle_endtag(self, tag):
        if tag == "th": self.inside = False
    def handle_data(self, data):
        if self.inside: self.pupils[-1] += data
rows = Rows()
rows.feed(open(sys.argv[1], encoding="utf-8").read())
pupils = sorted(p.strip() for p in rows.pupils)
assert pupils == ["karim", "Élodie"], pupils
PY
}
# Waits up to ten seconds for the browser to be asked to open the page named $1 (URL-encoded).
browser_opened() {
  for _ in $(seq 100); do
    grep -qF "$1" "$browsed" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Prints the id of the visible window titled $1, once it takes keys; waits up to twenty seconds.
dialog_window() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    if [[ -n $id ]]; then
      xdotool windowfocus --sync "$id" 2>/dev/null
      # The dialog shows before its file name box has the keyboard.
      sleep 0.5
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Starts the Start-menu entry as the shell does, and finds the program it started (the shell
# does not wait for it) in this test's Windows: its pid in APP_PID.
start_entry() {
  local pid
  wine start "$WIN_CLASS_PAGE_SHORTCUT" >"$ENV_DIR/app.out" 2>"$ENV_DIR/app.log" ||
    { echo "the Start-menu entry did not start: $(cat "$ENV_DIR/app.log")" >&2; return 1; }
  for _ in $(seq 100); do
    for pid in $(pgrep -f -- 'battues-bilan-page\.exe'); do
      if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
        APP_PID=$pid
        env_track_pid "$APP_PID"
        return 0
      fi
    done
    sleep 0.1
  done
  echo "no battues-bilan-page.exe running after the Start-menu entry" >&2
  return 1
}
# Waits up to $1 seconds for the program started from the Start menu to end.
entry_ended() {
  local tenths=$(($1 * 10))
  while ((tenths-- > 0)); do
    kill -0 "$APP_PID" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
folder_title="Choisir le dossier des r"$'\xc3\xa9'"sultats recueillis"
save_title="Enregistrer le bilan de la classe"

# By the keyboard, from the Start menu: "." is the folder the dialog opened on, and Return in the
# save dialog takes the name it proposes.
start_entry || fail "the Start-menu entry"
dialog_window "$folder_title" >/dev/null || fail "no folder dialog: $(cat "$ENV_DIR/app.log")"
xdotool type --delay 30 '.'
xdotool key --clearmodifiers Return
dialog_window "$save_title" >/dev/null || fail "no save dialog after the folder"
xdotool key --clearmodifiers Return
entry_ended 30 || fail "the Start-menu entry did not end after the page"
page="$documents/Bilan de la classe.html"
[[ -f $page ]] || fail "no page in Documents: $(ls -la "$documents/")"
class_page "$page" || fail "the page in Documents is not the class's"
browser_opened "/Bilan%20de%20la%20classe.html" || fail "the browser was not asked to open the page: $(cat "$browsed" 2>&1)"

# The folder and the page given on the command line: no dialog.
copies="$ENV_DIR/Classe de CM2"
collect "$copies"
given="$ENV_DIR/Bilan CM2.html"
wine "$(unix_program_dir)/battues-bilan-page.exe" "Z:${copies//\//\\}" "Z:${given//\//\\}" \
  >/dev/null 2>"$ENV_DIR/given.log" || fail "exit $? with the folder and the page given: $(cat "$ENV_DIR/given.log")"
class_page "$given" || fail "the page given is not the class's"
browser_opened "/Bilan%20CM2.html" || fail "the browser was not asked to open the page given: $(cat "$browsed")"

# A folder that is not there: the French box names it, nothing is written, no browser.
asked=$(wc -l <"$browsed")
wine "$(unix_program_dir)/battues-bilan-page.exe" 'Z:\nulle\part' "Z:${ENV_DIR//\//\\}\\nothing.html" \
  >/dev/null 2>"$ENV_DIR/missing.log" &
APP_PID=$!
env_track_pid "$APP_PID"
wine "$BATTUES_BUILD_DIR/tests/windows/message_box_reader.exe" "Bilan de la classe" \
  >"$ENV_DIR/box.txt" 2>"$ENV_DIR/reader.log" || fail "no box for a missing folder: $(cat "$ENV_DIR/box.txt")"
app_wait_end 20 || fail "the program did not end after its box"
[[ $APP_STATUS -eq 1 ]] || fail "exit $APP_STATUS for a missing folder"
grep -qF "La page du bilan n'a pas "$'\xc3\xa9'"t"$'\xc3\xa9'" "$'\xc3\xa9'"crite." "$ENV_DIR/box.txt" &&
  grep -qF 'Z:\nulle\part' "$ENV_DIR/box.txt" || fail "unexpected box: $(cat "$ENV_DIR/box.txt")"
[[ ! -e $ENV_DIR/nothing.html ]] || fail "a page was written for a missing folder"
[[ $(wc -l <"$browsed") -eq $asked ]] || fail "the browser was asked to open something: $(cat "$browsed")"

# No program opens web pages: the page is written, and a box says where it is.
wine reg delete 'HKCR\.html' /f >/dev/null || fail "cannot remove the .html association"
unopened="$ENV_DIR/Sans navigateur.html"
wine "$(unix_program_dir)/battues-bilan-page.exe" "Z:${copies//\//\\}" "Z:${unopened//\//\\}" \
  >/dev/null 2>"$ENV_DIR/unopened.log" &
APP_PID=$!
env_track_pid "$APP_PID"
wine "$BATTUES_BUILD_DIR/tests/windows/message_box_reader.exe" "Bilan de la classe" \
  >"$ENV_DIR/box.txt" 2>"$ENV_DIR/reader.log" || fail "no box when no browser opens the page"
app_wait_end 20 || fail "the program did not end after its box"
[[ $APP_STATUS -eq 0 ]] || fail "exit $APP_STATUS for a page written but not opened"
grep -qF "La page est enregistr"$'\xc3\xa9'"e ici :" "$ENV_DIR/box.txt" &&
  grep -qF "Z:${unopened//\//\\}" "$ENV_DIR/box.txt" || fail "unexpected box: $(cat "$ENV_DIR/box.txt")"
class_page "$unopened" || fail "the page not opened is not the class's"

# Cancel in the folder dialog: the program ends, with no box and no page.
rm -f "$page"
start_entry || fail "the Start-menu entry, the second time"
dialog_window "$folder_title" >/dev/null || fail "no folder dialog the second time"
xdotool key --clearmodifiers Escape
entry_ended 20 || fail "the program did not end on Cancel: $(xdotool search --onlyvisible --name . getwindowname %@ 2>&1)"
[[ ! -e $page ]] || fail "a page was written after Cancel"
echo "PASS"
