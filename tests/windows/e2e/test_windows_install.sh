#!/usr/bin/env bash
# The installer as a school's administrator runs it: battues.exe needs no library beyond
# Windows' own; "battues-setup.exe /S" installs silently into Program Files, with a Start-menu
# entry that starts the program, the shipped levels and their Start-menu folder, the exercise
# files' association and an entry in the installed programs.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup

problem=$(imports_only_system_dlls "$BATTUES_BUILD_DIR/battues.exe") || fail "$problem"
installed=$(unix_program_dir)
[[ ! -e $installed ]] || fail "already installed in $installed"

wine "$BATTUES_BUILD_DIR/battues-setup.exe" /S || fail "the installer exited with $?"
for file in battues.exe battues-bilan.exe uninstall.exe Licence.txt; do
  [[ -f $installed/$file ]] || fail "no $file in $installed"
done
for program in battues.exe battues-bilan.exe; do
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
entry=$(wine reg query "$WIN_UNINSTALL_KEY" 2>/dev/null | tr -d '\r')
for value in "DisplayName    REG_SZ    $WIN_TITLE" "DisplayIcon    REG_SZ    $WIN_PROGRAM,0" \
             "UninstallString    REG_SZ    \"$WIN_PROGRAM_DIR\\uninstall.exe\"" \
             "QuietUninstallString    REG_SZ    \"$WIN_PROGRAM_DIR\\uninstall.exe\" /S"; do
  grep -qF -- "$value" <<<"$entry" || fail "the installed programs' entry lacks $value: $entry"
done

# The Start-menu entry starts the installed program: its first window appears, and Ctrl+Q (or
# the box's OK, then Ctrl+Q) ends it.
wine start "$WIN_SHORTCUT" || fail "the Start-menu entry did not start"
first=$(win_window) || fail "the Start-menu entry showed no window"
if [[ $(window_size "$first") != 640x480 ]]; then
  win_dismiss_box || fail "no box to dismiss"
fi
window=$(win_window 640x480) || fail "no main window after the Start-menu entry"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers ctrl+q
for _ in $(seq 100); do
  [[ -z $(xdotool search --onlyvisible --name "^$WIN_TITLE\$" 2>/dev/null) ]] && break
  sleep 0.1
done
[[ -z $(xdotool search --onlyvisible --name "^$WIN_TITLE\$" 2>/dev/null) ]] ||
  fail "the program started from the Start menu did not quit on Ctrl+Q"
echo "PASS"
