#!/usr/bin/env bash
# Every close of the real program under Xvfb keeps the exercise: after a question, while its
# metre plays, a window manager's close (WM_DELETE_WINDOW, as Alt+F4 or a title bar's X sends
# it), a SIGTERM (a shutdown) and a session manager's logout each end the program with the
# exercise's one line written; a SIGTERM whose save fails ends it all the same, with no box,
# the reason on standard error and a failing exit code, even over the error box of the quit
# button's or of the window's close.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
desktop_start
export LC_ALL=C

close_request=$BATTUES_BUILD_DIR/tests/e2e/close_window_request
session_manager=$BATTUES_BUILD_DIR/tests/e2e/session_manager
[[ -x $close_request && -x $session_manager ]] ||
  fail "no $close_request or $session_manager: build the close_window_request and session_manager targets"
folder=$ENV_DIR/home/Solfanterra
results=$folder/$'R\xc3\xa9sultats.txt'
saved_report="battues exit on SIGTERM: the exercise's line is saved"
logout_report="battues exit at the session's end: the exercise's line is saved"
failed_report="battues exit on SIGTERM: the exercise's line could not be saved: Ne peut ouvrir le fichier $results."

# Starts the session manager for the next program, its commands written to descriptor 3.
session_start() {
  rm -f "$ENV_DIR/sm.in" && mkfifo "$ENV_DIR/sm.in" || fail "cannot make the session manager's FIFO"
  "$session_manager" <"$ENV_DIR/sm.in" >"$ENV_DIR/sm.out" 2>&1 &
  env_track_pid $!
  exec 3>"$ENV_DIR/sm.in"
  env_wait_for grep -q '^SESSION_MANAGER ' "$ENV_DIR/sm.out" || fail "no session manager: $(cat "$ENV_DIR/sm.out")"
  export SESSION_MANAGER=$(sed -n 's/^SESSION_MANAGER //p' "$ENV_DIR/sm.out")
}

# Starts the program and asks a question; its metre is still playing on return.
ask_a_question() {
  app_start
  window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
  xdotool mousemove 0 0   # a --sync move to where the pointer already stands would wait
  press_at "$window" 130 454   # the question button
  sleep 1
}

# Waits for a visible window of the program other than the main one: the quit button's error box.
wait_for_box() {
  local tries=50
  while ((tries-- > 0)); do
    [[ -n $(app_windows | awk '$2 != "640x480"') ]] && return 0
    sleep 0.1
  done
  return 1
}

# The results file holds its header and one line for the open question (21: no grade yet).
check_one_line() {
  [[ -f $results ]] || fail "$1: no results file"
  /usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/check_results_file.py" "$results" \
    "Questions: 1, Justes: 0, Fausses: 0, Abandons: 0" 21 '\d\d/\d\d/\d\d( \d\d:\d\d:\d\d)?' '[0-9.]+' ||
    fail "$1: unexpected results file: $(od -c "$results" | head -20)"
}

# How each close ends: the way, where the results file goes ("file": a line is then in it;
# "folder": a folder stands there, the save fails and the folder is left as it was), the exit
# code expected, and the report expected on standard error (empty: none).
cases=(
  "delete_window|file|0|"
  "sigterm|file|0|$saved_report"
  "sigterm_failing|folder|1|$failed_report"
  "sigterm_over_box|folder|1|$failed_report"
  "sigterm_over_close_box|folder|1|$failed_report"
  "logout|file|0|$logout_report"
)
for row in "${cases[@]}"; do
  IFS='|' read -r way place expected_status expected_report <<<"$row"
  rm -rf "$folder"
  if [[ $place == folder ]]; then mkdir -p "$results"; fi
  if [[ $way == logout ]]; then session_start; fi
  ask_a_question
  case $way in
    delete_window) "$close_request" "$window" || fail "$way: the close request was not sent" ;;
    sigterm_over_box)
      press_at "$window" 620 460   # the quit button: its save fails, its box shows
      wait_for_box || fail "$way: no error box: $(app_windows)"
      kill -TERM "$APP_PID" ;;
    sigterm_over_close_box)
      "$close_request" "$window" || fail "$way: the close request was not sent"
      wait_for_box || fail "$way: no error box: $(app_windows)"
      kill -TERM "$APP_PID" ;;
    sigterm*) kill -TERM "$APP_PID" ;;
    logout)
      # The first save a manager asks of a new client (its local state) is done by now.
      env_wait_for grep -q '^save done' "$ENV_DIR/sm.out" || fail "the program did not register: $(cat "$ENV_DIR/sm.out")"
      echo logout >&3 ;;
  esac
  app_wait_end 10 || fail "$way: the program did not end: $(app_windows)"
  [[ $APP_STATUS -eq $expected_status ]] || fail "$way: exit code $APP_STATUS: $(cat "$ENV_DIR/app.log")"
  reports=$(grep '^battues exit' "$ENV_DIR/app.log")
  [[ $reports == "$expected_report" ]] || fail "$way: report '$reports', expected '$expected_report'"
  if [[ $place == file ]]; then check_one_line "$way"
  else [[ -d $results && -z $(ls -A "$results") ]] || fail "$way: the folder in the file's place changed"; fi
  if [[ $way == logout ]]; then
    exec 3>&-
    unset SESSION_MANAGER
    [[ $(grep -c '^save done 1$' "$ENV_DIR/sm.out") -eq 2 ]] || fail "$way: the saves were not both done: $(cat "$ENV_DIR/sm.out")"
  fi
  note "$way: ended with $APP_STATUS${expected_report:+, told: $expected_report}"
done
echo "PASS"
