# Private desktop pieces for end-to-end tests and benchmarks: a session bus, a PulseAudio daemon
# with a null sink, an X server, and a recorder of what the sink plays. Source it from bash:
#
#   source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
#   env_setup                 # temp dir + cleanup trap (kills everything started here)
#   env_start_session_bus     # exports DBUS_SESSION_BUS_ADDRESS
#   env_start_pulse 48000     # exports PULSE_SERVER, PULSE_RUNTIME_PATH, XDG_RUNTIME_DIR
#   env_start_xvfb            # exports DISPLAY
#   env_record_start out.wav  # records the null sink's monitor
#   ...
#   env_record_stop
#
# Works as root with no sound card and no display (CI). Everything lives in $ENV_DIR, which is
# removed on exit; set ENV_KEEP=1 to keep it (its logs) for a post-mortem.
# Functions return non-zero with a message on stderr when a piece cannot start.

ENV_DIR=""
ENV_SINK=battues_null
ENV_RATE=48000
ENV_PIDS=()
ENV_RECORD_PID=""
ENV_PULSE_PID=""
ENV_XVFB_PID=""
ENV_BUS_PID=""
ENV_FEEDER_PID=""

# How long a daemon may take to answer before we give up, in tenths of a second.
ENV_START_TIMEOUT_TENTHS=100

env_fail() { echo "test_env: $*" >&2; return 1; }

# Creates the private directory and installs the cleanup trap. Call it first.
env_setup() {
  ENV_DIR=$(mktemp -d "${TMPDIR:-/tmp}/battues-env.XXXXXX") || env_fail "cannot make a temp dir" || return 1
  trap env_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# Kills everything started here, newest first, and removes the private directory.
env_cleanup() {
  local pid
  env_record_stop
  for ((i = ${#ENV_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${ENV_PIDS[i]}
    kill "$pid" 2>/dev/null
  done
  for pid in "${ENV_PIDS[@]}"; do
    for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  ENV_PIDS=()
  if [[ -n $ENV_DIR && -d $ENV_DIR && -z ${ENV_KEEP:-} ]]; then rm -rf "$ENV_DIR"; fi
}

# Registers a process started by the caller so that the cleanup kills it too.
env_track_pid() { ENV_PIDS+=("$1"); }

# Waits until a command succeeds, polling every tenth of a second.
env_wait_for() {
  local tries=$ENV_START_TIMEOUT_TENTHS
  until "$@" >/dev/null 2>&1; do
    ((tries-- > 0)) || return 1
    sleep 0.1
  done
}

# A private session bus, as a desktop has one: without it every PulseAudio client spends about
# two seconds looking for one at start-up.
env_start_session_bus() {
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile 2>"$ENV_DIR/dbus.log") ||
    env_fail "dbus-daemon did not start: $(cat "$ENV_DIR/dbus.log")" || return 1
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  ENV_BUS_PID=$(sed -n 2p <<<"$out")
  env_track_pid "$ENV_BUS_PID"
  export DBUS_SESSION_BUS_ADDRESS
}

# A private PulseAudio daemon whose default sink is a null sink at the given rate (default 48000).
# It runs as whatever user we are, root included, with no card modules, no autospawn, no idle exit.
env_start_pulse() {
  local rate=${1:-48000}
  ENV_RATE=$rate
  local runtime=$ENV_DIR/pulse
  mkdir -p "$runtime" "$ENV_DIR/home" && chmod 700 "$runtime" || return 1
  export XDG_RUNTIME_DIR=$runtime
  export PULSE_RUNTIME_PATH=$runtime
  export PULSE_STATE_PATH=$runtime/state
  export PULSE_SERVER=unix:$runtime/native
  # No cookie in the caller's home: the private socket accepts anonymous clients.
  export PULSE_COOKIE=$runtime/cookie
  HOME=$ENV_DIR/home pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 \
    --disallow-exit --disallow-module-loading=no --log-level=warning \
    --log-target="file:$ENV_DIR/pulse.log" \
    --load="module-null-sink sink_name=$ENV_SINK rate=$rate channels=2" \
    --load="module-native-protocol-unix socket=$runtime/native auth-anonymous=1" \
    --load="module-always-sink" \
    >>"$ENV_DIR/pulse.log" 2>&1 &
  ENV_PULSE_PID=$!
  env_track_pid "$ENV_PULSE_PID"
  if ! env_wait_for pactl info; then
    env_fail "PulseAudio did not start: $(tail -n 5 "$ENV_DIR/pulse.log")"
    return 1
  fi
  pactl set-default-sink "$ENV_SINK" >/dev/null 2>&1
}

# An X server on the first free display; exports DISPLAY.
env_start_xvfb() {
  local fifo=$ENV_DIR/displayfd display=""
  mkfifo "$fifo" || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$ENV_DIR/xvfb.log" 2>&1 &
  ENV_XVFB_PID=$!
  env_track_pid "$ENV_XVFB_PID"
  read -r -t $((ENV_START_TIMEOUT_TENTHS / 10)) display <"$fifo"
  [[ -n $display ]] || env_fail "Xvfb did not start: $(tail -n 5 "$ENV_DIR/xvfb.log")" || return 1
  export DISPLAY=:$display
}

# Keeps the null sink rendering in small blocks, so that its monitor delivers sound as it is
# played. Left alone, the null sink renders two seconds at a time and its monitor delivers
# nothing in between; a low-latency silent stream brings the block down to a few milliseconds.
# Returns once the monitor keeps pace with real time. Not for idle-cost measurements.
env_keep_sink_running() {
  [[ -n $ENV_FEEDER_PID ]] && return 0
  pacat --playback --raw --format=s16le --channels=2 --rate="$ENV_RATE" --latency-msec=20 \
    --stream-name=keep-running /dev/zero 2>>"$ENV_DIR/pacat.log" &
  ENV_FEEDER_PID=$!
  env_track_pid "$ENV_FEEDER_PID"
  # A tenth of a second of the monitor must arrive within about that time (4 bytes a frame).
  local wanted=$((ENV_RATE * 4 / 20)) got tries=40
  while ((tries-- > 0)); do
    got=$(timeout -s INT 0.15 parec --device="$ENV_SINK.monitor" --raw --format=s16le --channels=2 \
      --rate="$ENV_RATE" --latency-msec=10 2>/dev/null | wc -c)
    ((got >= wanted)) && return 0
  done
  env_fail "the null sink's monitor does not deliver sound"
}

# Records the null sink's monitor into a WAV file (16-bit stereo at the sink's rate, $ENV_RATE) until
# env_record_stop. Waits until the recorder is connected, so nothing played afterwards is lost.
env_record_start() {
  local file=$1
  env_keep_sink_running || return 1
  parec --device="$ENV_SINK.monitor" --file-format=wav --format=s16le --channels=2 --rate="$ENV_RATE" \
    --latency-msec=10 "$file" 2>"$ENV_DIR/parec.log" &
  ENV_RECORD_PID=$!
  env_track_pid "$ENV_RECORD_PID"
  env_wait_for env_recorder_connected || env_fail "parec did not connect: $(cat "$ENV_DIR/parec.log")"
}

env_recorder_connected() { pactl list short source-outputs | grep -q .; }

# Stops the recorder and lets it finish the WAV header.
env_record_stop() {
  [[ -n $ENV_RECORD_PID ]] || return 0
  kill -TERM "$ENV_RECORD_PID" 2>/dev/null
  wait "$ENV_RECORD_PID" 2>/dev/null
  ENV_RECORD_PID=""
}
