# The real screen reader for end-to-end tests and benchmarks: Orca on the test's own session
# bus and accessibility bus, with its own preferences, and no speech synthesizer: each thing
# Orca says is a "SPEECH OUTPUT: '…'" line of its debug log. Source after test_env.sh and
# window_helpers.sh, once desktop_start has run (a session bus and an X server).
#
#   screen_reader_start         # the accessibility bus, then Orca; returns once Orca listens
#   mark=$(speech_count)        # how many things Orca has said so far
#   speech_wait_for TEXT [MARK] # waits until Orca says something holding TEXT (after MARK)
#   speech_after MARK           # what Orca said after MARK, one line each
#   speech_times_after MARK     # the same, each line "SECONDS_OF_THE_DAY<TAB>what"
#
# Programs started afterwards are reached by Orca when they speak AT-SPI: Qt ones with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (exported here).

SPEECH_LOG=""
# How long Orca may take to say something, in tenths of a second: it asks the program a few
# dozen questions for each thing it says, and a loaded machine slows every one of them.
SPEECH_TIMEOUT_TENTHS=${SPEECH_TIMEOUT_TENTHS:-200}

screen_reader_start() {
  local prefs=$ENV_DIR/orca-prefs
  # The bus launcher writes the accessibility bus's address on the X root window and claims
  # org.a11y.Bus on the session bus, where Qt and Orca both look for it.
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$ENV_DIR/at-spi.log" 2>&1 &
  env_track_pid "$!"
  env_wait_for dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress ||
    env_fail "the accessibility bus did not start: $(cat "$ENV_DIR/at-spi.log")" || return 1
  mkdir -p "$prefs"
  cat >"$prefs/user-settings.conf" <<'JSON'
{
  "general": {"enableSpeech": true, "enableKeyEcho": true, "enableBraille": false, "enableSound": false,
              "startingProfile": ["Default", "default"], "activeProfile": ["Default", "default"]},
  "pronunciations": {}, "keybindings": {},
  "profiles": {"default": {"profile": ["Default", "default"]}}
}
JSON
  # Orca will not start beside another Orca of the same user, a dead one not yet reaped
  # included; in a process namespace of its own it sees none (where one can be made).
  local alone=""
  if unshare --pid --fork --mount-proc true 2>/dev/null; then
    alone="unshare --pid --fork --mount-proc"
  elif pgrep -u "$(id -u)" -x orca >/dev/null; then
    env_fail "another Orca of this user runs, and Orca will not start beside it"
    return 1
  fi
  SPEECH_LOG=$ENV_DIR/orca.log
  # Orca writes its debug log through a buffer that a line often waits in for seconds; written
  # to a terminal it comes line by line, so Orca runs on one that script(1) copies to the log.
  # Speech dispatcher is never started: no synthesizer, the log says what would be heard.
  SPEECHD_ADDRESS=unix_socket:$ENV_DIR/no-speech-dispatcher SPEECHD_CMD=/bin/false \
    script --quiet --flush --return --command \
    "exec $alone orca --debug-file /dev/tty --user-prefs '$prefs'" "$SPEECH_LOG" </dev/null >/dev/null 2>&1 &
  # Only Orca is stopped at the end: script(1) then reaps it and ends by itself.
  local script_pid=$!
  env_wait_for orca_of "$script_pid" || env_fail "Orca did not start: $(tail -n 5 "$SPEECH_LOG")" || return 1
  env_track_pid "$(orca_of "$script_pid")"
  env_wait_for grep -a -q "ORCA: Startup complete" "$SPEECH_LOG" ||
    env_fail "Orca did not come up: $(tail -n 5 "$SPEECH_LOG")" || return 1
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# The Orca that script(1) started as $1, directly or under unshare(1).
orca_of() {
  local child
  for child in $(pgrep -P "$1"); do
    if [[ $(ps -o comm= -p "$child") == orca ]]; then echo "$child"; return 0; fi
    pgrep -P "$child" -x orca && return 0
  done
  return 1
}

# Everything Orca has said, one utterance a line, without the voice that follows it.
speech_lines() {
  grep -a "SPEECH OUTPUT: '" "$SPEECH_LOG" | tr -d '\r' | sed -E "s/.*SPEECH OUTPUT: '(.*)' ?\{.*$/\1/"
}
speech_count() { speech_lines | wc -l; }
speech_after() { speech_lines | tail -n +$(($1 + 1)); }
speech_times_after() {
  grep -a "SPEECH OUTPUT: '" "$SPEECH_LOG" | tr -d '\r' | tail -n +$(($1 + 1)) |
    sed -E "s/^([0-9]+):([0-9]+):([0-9.]+) - SPEECH OUTPUT: '(.*)' ?\{.*$/\1 \2 \3\t\4/" |
    awk -F'\t' '{ split($1, t, " "); printf "%.6f\t%s\n", t[1] * 3600 + t[2] * 60 + t[3], $2 }'
}

# Waits until Orca says, after its MARK-th utterance (default 0), something holding TEXT.
speech_wait_for() {
  local text=$1 mark=${2:-0} tenths=$SPEECH_TIMEOUT_TENTHS
  until speech_after "$mark" | grep -F -q -- "$text"; do
    ((tenths-- > 0)) || return 1
    sleep 0.1
  done
}
