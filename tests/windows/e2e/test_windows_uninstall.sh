#!/usr/bin/env bash
# The uninstaller, from the installed programs' entry: it removes the program, its Start-menu
# entries (the program's and "Bilan de la classe"), the guides' entries, the levels' folder, the
# exercise files' association and its entry, and leaves C:\Solfanterra and the pupils' results as
# they were.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
source "$BATTUES_SOURCE_DIR/tests/windows/e2e/wine_helpers.sh"
env_setup

results=$(unix_results_file)
if [[ ! -f $results ]]; then
  mkdir -p "$(dirname "$results")"
  printf 'R\xe9sultat des tests\r\n' >"$results"
fi
before=$(sha256sum <"$results")
installed=$(unix_program_dir)
[[ -f $installed/uninstall.exe ]] || fail "nothing installed to uninstall"

quiet=$(wine reg query "$WIN_UNINSTALL_KEY" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
  sed -n 's/.*QuietUninstallString    REG_SZ    "\(.*\)" \/S$/\1/p')
[[ -n $quiet ]] || fail "no quiet uninstall command"
wine "$quiet" /S || fail "the uninstaller exited with $?"
# It runs from a copy of itself, which ends a moment later.
for _ in $(seq 100); do
  [[ ! -e $installed ]] && break
  sleep 0.1
done
[[ ! -e $installed ]] || fail "the program's folder is still there: $(ls -la "$installed")"
[[ ! -e "$(unix_drive_c)/ProgramData/Microsoft/Windows/Start Menu/Programs/$WIN_TITLE.lnk" ]] ||
  fail "the Start-menu entry is still there"
[[ ! -e "$(unix_class_page_shortcut)" ]] || fail "the \"Bilan de la classe\" entry is still there"
! wine reg query "$WIN_UNINSTALL_KEY" >/dev/null 2>&1 || fail "the installed programs' entry is still there"
[[ ! -e "$(unix_levels_menu)" ]] || fail "the levels' Start-menu folder is still there"
while read -r entry; do
  [[ ! -e $entry ]] || fail "the guide's Start-menu entry $(basename "$entry") is still there"
done < <(unix_guide_entries)
! wine reg query 'HKCR\.battues' >/dev/null 2>&1 || fail "the .battues association is still there"
! wine reg query "HKCR\\$WIN_EXERCISE_CLASS" >/dev/null 2>&1 || fail "$WIN_EXERCISE_CLASS is still there"
[[ -f $results ]] || fail "the results file went with the program"
[[ $(sha256sum <"$results") == "$before" ]] || fail "the results file changed"
echo "PASS"
