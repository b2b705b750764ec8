#!/usr/bin/env bash
# The installer as a school's administrator runs it: battues.exe needs no library beyond
# Windows' own; "battues-setup.exe /S" installs silently into Program Files, with a Start-menu
# entry that starts the program, the teachers' "Bilan de la classe" entry, the guides with their
# pictures and Start-menu entries (which --help names), the shipped levels and their Start-menu
# folder, the exercise files' association and an entry in the installed programs.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup

problem=$(imports_only_system_dlls "$BATTUES_BUILD_DIR/battues.exe") || fail "$problem"
installed=$(unix_program_dir)
[[ ! -e $installed ]] || fail "already installed in $installed"

wine "$BATTUES_BUILD_DIR/battues-setup.exe" /S || fail "the installer exited with $?"
for file in battues.exe battues-bilan.exe battues-bilan-page.exe uninstall.exe Licence.txt; do
  [[ -f $installed/$file ]] || fail "no $file in $installed"
done
for program in battues.exe battues-bilan.exe battues-bilan-page.exe; do
  problem=$(imports_only_system_dlls "$installed/$program") || fail "$problem"
done
levels=("$BATTUES_SOURCE_DIR"/packaging/levels/*.battues)
for level in "${levels[@]}"; do
  cmp -s "$level" "$installed/Niveaux/$(basename "$level")" || fail "$(basename "$level") not installed in Niveaux"
done
shopt -s nullglob
level_shortcuts=("$(unix_levels_menu)"/*.lnk)
shopt -u nullglob
((${#level_shortcuts[@]} == ${#levels[@]})) ||
  fail "${#level_shortcuts[@]} level shortcuts for ${#levels[@]} levels in $(unix_levels_menu)"
# A double-click on a .battues file runs the installed program with that file.
extension=$(wine reg query 'HKCR\.battues' /ve 2>/dev/null | tr -d '\r')
grep -qF "REG_SZ    $WIN_EXERCISE_CLASS" <<<"$extension" || fail ".battues is not $WIN_EXERCISE_CLASS: $extension"
open_command=$(wine reg query "HKCR\\$WIN_EXERCISE_CLASS\\shell\\open\\command" /ve 2>/dev/null | tr -d '\r')
grep -qF "REG_SZ    \"$WIN_PROGRAM\" \"%1\"" <<<"$open_command" ||
  fail "the open command is not \"$WIN_PROGRAM\" \"%1\": $open_command"
shortcut="$(unix_drive_c)/ProgramData/Microsoft/Windows/Start Menu/Programs/$WIN_TITLE.lnk"
[[ -f $shortcut ]] || fail "no Start-menu entry"
# The guides, each with its pictures and its Start-menu entry; --help names where they are.
for guide in guide-eleve guide-enseignant; do
  page=$installed/Aide/$guide.html
  [[ -f $page ]] || fail "no $guide.html in $installed/Aide"
  for picture in $(grep -o 'src="[^"]*"' "$page" | sed 's/^src="\(.*\)"$/\1/'); do
    [[ -f $installed/Aide/$picture ]] || fail "$guide.html shows $picture, which is not installed"
  done
done
while read -r entry; do
  [[ -f $entry ]] || fail "no Start-menu entry $(basename "$entry"): $(ls "$(dirname "$entry")")"
done < <(unix_guide_entries)
usage=$(wine "$WIN_PROGRAM" --help | tr -d '\r')
for guide in "Guide de l'"$'\xc3\xa9'"l"$'\xc3\xa8'"ve : $WIN_PROGRAM_DIR\\Aide\\guide-eleve.html" \
             "Guide de l'enseignant : $WIN_PROGRAM_DIR\\Aide\\guide-enseignant.html"; do
  grep -qxF "$guide" <<<"$usage" || fail "battues.exe --help does not say \"$guide\": $usage"
done
# The class page's entry names its program (the shell link keeps the target's path as text).
[[ -f "$(unix_class_page_shortcut)" ]] || fail "no \"Bilan de la classe\" Start-menu entry"
grep -aqF 'battues-bilan-page.exe' "$(unix_class_page_shortcut)" ||
  fail "the \"Bilan de la classe\" entry does not start battues-bilan-page.exe"
entry=$(wine reg query "$WIN_UNINSTALL_KEY" 2>/dev/null | tr -d '\r')
for value in "DisplayName    REG_SZ    $WIN_TITLE" "DisplayIcon    REG_SZ    $WIN_PROGRAM,0" \
             "UninstallString    REG_SZ    \"$WIN_PROGRAM_DIR\\uninstall.exe\"" \
             "QuietUninstallString    REG_SZ    \"$WIN_PROGRAM_DIR\\uninstall.exe\" /S"; do
  grep -qF -- "$value" <<<"$entry" || fail "the installed programs' entry lacks $value: $entry"
done

# Starts the Start-menu shortcut $1 and prints the main window's id once it shows (the
# no-device box, if any, dismissed first).
start_from_menu() {
  local first
  wine start "$1" || { echo "the Start-menu entry $1 did not start" >&2; return 1; }
  first=$(win_window) || { echo "the Start-menu entry $1 showed no window" >&2; return 1; }
  if [[ $(window_size "$first") != 640x480 ]]; then
    win_dismiss_box || { echo "no box to dismiss" >&2; return 1; }
  fi
  win_window 640x480 || { echo "no main window after the Start-menu entry $1" >&2; return 1; }
}
# Ctrl+Q in window $1; fails unless the program's windows are then gone.
quit_with_control_q() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --clearmodifiers ctrl+q
  for _ in $(seq 100); do
    [[ -z $(xdotool search --onlyvisible --name "^$WIN_TITLE\$" 2>/dev/null) ]] && return 0
    sleep 0.1
  done
  return 1
}

# The Start-menu entry starts the installed program, and Ctrl+Q ends it.
window=$(start_from_menu "$WIN_SHORTCUT") || fail "the program's own entry"
quit_with_control_q "$window" || fail "the program started from the Start menu did not quit on Ctrl+Q"

# The first level's entry starts it on that level, as a screen reader reads it from another
# process: its name in the title strip, the drawings it does not ask unavailable.
level_shortcut=$(printf '%s\n' "${level_shortcuts[@]}" | grep -F "Niveau 1 – " | head -n 1)
[[ -n $level_shortcut ]] || fail "no shortcut for the first level: ${level_shortcuts[*]}"
window=$(start_from_menu "$(winepath -w "$level_shortcut")") || fail "the first level's entry"
# The program is ended before a failure is told, so that the uninstaller's test finds it gone.
reading_status=0
wine "$BATTUES_BUILD_DIR/tests/windows/msaa_reader.exe" >"$ENV_DIR/read.txt" 2>"$ENV_DIR/reader.log" ||
  reading_status=$?
tr -d '\r' <"$ENV_DIR/read.txt" >"$ENV_DIR/read_lf.txt"
((reading_status != 0)) || /usr/bin/python3 - "$ENV_DIR/read_lf.txt" <<'PY' || reading_status=$?
import sys
rows = {}
for line in open(sys.argv[1], encoding="utf-8").read().splitlines():
    fields = line.split(" | ")
    if len(fields) == 5:
        rows.setdefault(fields[0], fields)
UNAVAILABLE = 0x1
strip = rows["child 13"][2]
assert strip == "Reconnaissance auditive de battues — Niveau 1 – battues régulières", strip
for m in range(1, 31):
    unavailable = int(rows["board %d" % m][3]) & UNAVAILABLE != 0
    assert unavailable == (m not in (2, 5, 10)), (m, rows["board %d" % m])
PY
quit_with_control_q "$window" || fail "the level started from the Start menu did not quit on Ctrl+Q"
((reading_status == 0)) || fail "unexpected reading: $(cat "$ENV_DIR/read_lf.txt" "$ENV_DIR/reader.log")"
echo "PASS"
