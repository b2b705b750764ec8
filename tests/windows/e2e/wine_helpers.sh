# Helpers for the end-to-end tests of the Windows program under Wine, on the Windows tests'
# shared X server and prefix (tests/windows/wine_session.sh, which exports DISPLAY). Source
# after tests/e2e/test_env.sh and tests/e2e/window_helpers.sh, whose fail, note, screenshot,
# press_at and highlighted_cell serve here too.

WIN_TITLE="Reconnaissance auditive de battues"
WIN_PROGRAM_DIR="C:\\Program Files\\$WIN_TITLE"
WIN_PROGRAM="$WIN_PROGRAM_DIR\\battues.exe"
WIN_SHORTCUT="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\$WIN_TITLE.lnk"
# The teachers' entry: the class's page, made by a window program of its own.
WIN_CLASS_PAGE_PROGRAM="$WIN_PROGRAM_DIR\\battues-bilan-page.exe"
WIN_CLASS_PAGE_SHORTCUT="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Bilan de la classe.lnk"
WIN_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\battues'
# The exercise files' association and the shipped levels' place and Start-menu folder.
WIN_EXERCISE_CLASS='Battues.Exercice'
WIN_LEVELS_DIR="$WIN_PROGRAM_DIR\\Niveaux"
# The guides' Start-menu entries, one a line, as the Linux side of the prefix sees them.
unix_guide_entries() {
  local menu="$(unix_drive_c)/ProgramData/Microsoft/Windows/Start Menu/Programs"
  printf '%s\n' "$menu/$WIN_TITLE - Aide de l'"$'\xc3\xa9'"l"$'\xc3\xa8'"ve.lnk" "$menu/$WIN_TITLE - Aide de l'enseignant.lnk"
}
unix_levels_menu() { echo "$(unix_drive_c)/ProgramData/Microsoft/Windows/Start Menu/Programs/$WIN_TITLE - niveaux"; }
# The same places as the Linux side of the prefix sees them (Wine keeps names in UTF-8).
unix_drive_c() { echo "$WINEPREFIX/drive_c"; }
unix_program_dir() { echo "$(unix_drive_c)/Program Files/$WIN_TITLE"; }
unix_class_page_shortcut() { echo "$(unix_drive_c)/ProgramData/Microsoft/Windows/Start Menu/Programs/Bilan de la classe.lnk"; }
unix_results_file() { echo "$(unix_drive_c)/Solfanterra/R"$'\xc3\xa9'"sultats.txt"; }

# The system libraries a program for a clean Windows 10 or 11 may import, and nothing else.
WIN_SYSTEM_DLLS="advapi32.dll avrt.dll comctl32.dll gdi32.dll kernel32.dll msimg32.dll msvcrt.dll
ole32.dll oleacc.dll oleaut32.dll shell32.dll user32.dll uuid.dll winmm.dll"

# Fails unless the PE file $1 imports only system libraries.
imports_only_system_dlls() {
  local dll imported
  imported=$(x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ { print tolower($3) }')
  [[ -n $imported ]] || { echo "no import table in $1"; return 1; }
  for dll in $imported; do
    grep -qw -- "$dll" <<<"$WIN_SYSTEM_DLLS" || { echo "$1 imports $dll"; return 1; }
  done
}

# Starts the installed program from its folder; its pid in APP_PID (Wine runs a program in
# the process started for it), its output in $ENV_DIR/app.log.
win_app_start() {
  wine "$WIN_PROGRAM" >"$ENV_DIR/app.out" 2>"$ENV_DIR/app.log" &
  APP_PID=$!
  env_track_pid "$APP_PID"
}

# Prints the id of the first visible window titled as the program, of the size $1 if given
# ("640x480") or of any other size with "!640x480"; waits up to ten seconds.
win_window() {
  local want=${1:-} tries=200 id size
  while ((tries-- > 0)); do
    for id in $(xdotool search --onlyvisible --name "^$WIN_TITLE\$" 2>/dev/null); do
      size=$(window_size "$id")
      if [[ -z $want || $want == "$size" || ($want == !* && ${want#!} != "$size") ]]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.05
  done
  return 1
}

# What the screen shows when an awaited window did not come: whether the program still runs
# (or how it ended), and every visible window's name and size.
win_what_shows() {
  local id
  if kill -0 "${APP_PID:-0}" 2>/dev/null; then
    echo "the program still runs"
  else
    wait "${APP_PID:-0}" 2>/dev/null
    echo "the program has ended with status $?"
  fi
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "window \"$(xdotool getwindowname "$id" 2>/dev/null)\" $(window_size "$id")"
  done
}

# Dismisses the no-device box with Return, as a pupil would.
win_dismiss_box() {
  local box
  box=$(win_window '!640x480') || return 1
  xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key --clearmodifiers Return
}

# Sets the user's regional settings, as the Control Panel does: short date, long time, decimal.
win_regional_settings() {
  wine reg add 'HKCU\Control Panel\International' /v sShortDate /d "$1" /f >/dev/null &&
    wine reg add 'HKCU\Control Panel\International' /v sTimeFormat /d "$2" /f >/dev/null &&
    wine reg add 'HKCU\Control Panel\International' /v sDecimal /d "$3" /f >/dev/null
}

# Moves the test into a Windows of its own, in $ENV_DIR (WINEPREFIX), with the program installed
# by its installer, for a test that changes the user's settings. In the shared prefix a
# program's start can fail while other tests' programs start and end there ("Application could
# not be started, or no application associated with the specified file. ShellExecuteEx failed:
# Internal error."), and what one test sets in the user's registry, the others read. Its server
# and its programs end with win_private_prefix_end, before the directory goes.
win_private_prefix() {
  export WINEPREFIX=$ENV_DIR/wine-prefix
  local state=$ENV_DIR/wine-session.env
  mkdir -p "$WINEPREFIX" || return 1
  # Made as the shared one is, on the same display.
  printf 'DISPLAY=%s\n' "$DISPLAY" >"$state"
  bash "$BATTUES_SOURCE_DIR/tests/windows/wine_session.sh" prefix "$state" &&
    wine "$BATTUES_BUILD_DIR/battues-setup.exe" /S </dev/null >>"$state.wine.log" 2>&1 ||
    { tail -n 5 "$state.wine.log" >&2; return 1; }
}
win_private_prefix_end() {
  [[ ${WINEPREFIX:-} == "$ENV_DIR"/* ]] || return 0
  wineserver --kill 2>/dev/null
  wineserver --wait 2>/dev/null
}
