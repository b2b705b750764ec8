# Private desktop pieces for end-to-end tests and benchmarks: a session bus, a sound server with a
# null sink (PulseAudio, or PipeWire with wireplumber and its pulse server), an X server, and a
# recorder of what the sink plays. Source it from bash:
#
#   source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
#   env_setup                   # temp dir + cleanup trap (kills everything started here)
#   env_start_session_bus       # exports DBUS_SESSION_BUS_ADDRESS
#   env_start_sound_server pulseaudio|pipewire [rate]
#                               # or env_start_pulse / env_start_pipewire [rate]; exports
#                               # PULSE_SERVER, XDG_RUNTIME_DIR, ...; sets ENV_SERVER_PID
#   env_start_xvfb              # exports DISPLAY
#   env_record_start out.wav    # records the null sink's monitor
#   env_record_offset           # seconds recorded so far
#   ...
#   env_record_stop
#   env_stop_sound_server       # kills the server (SIGKILL: as a crash); start it again with
#                               # env_start_sound_server, same name, same socket
#
# The servers start as a desktop starts them: no feeder stream keeps the sink awake, so what
# is measured is what a pupil meets. Works as root with no sound card and no display (CI).
# Everything lives in $ENV_DIR, which is removed on exit; set ENV_KEEP=1 to keep it (its logs)
# for a post-mortem. Functions return non-zero with a message on stderr when a piece cannot start.

ENV_DIR=""
ENV_SINK=battues_null
ENV_RATE=48000
# The processes to kill at the end, and when each started (the start time in /proc, in clock
# ticks since boot). A process that ended gives its PID back, and the kernel hands it to a later
# process of the machine, another test's or a build's: only a PID whose start time is still the
# one registered is signalled, never a stranger (a compiler, another test's server or program).
ENV_PIDS=()
ENV_PID_STARTS=()
ENV_RECORD_PID=""
ENV_RECORD_FILE=""
ENV_PULSE_PID=""
ENV_XVFB_PID=""
ENV_BUS_PID=""
ENV_FEEDER_PID=""
# The sound server now running ("pulseaudio" or "pipewire"), its main process (the PulseAudio
# daemon, or the PipeWire daemon) and every process it is made of.
ENV_SERVER=""
ENV_SERVER_PID=""
ENV_SERVER_PIDS=()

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
    env_pid_is "${ENV_PIDS[i]}" "${ENV_PID_STARTS[i]}" && kill "${ENV_PIDS[i]}" 2>/dev/null
  done
  for i in "${!ENV_PIDS[@]}"; do
    pid=${ENV_PIDS[i]}
    for _ in 1 2 3 4 5 6 7 8 9 10; do env_pid_is "$pid" "${ENV_PID_STARTS[i]}" || break; sleep 0.1; done
    env_pid_is "$pid" "${ENV_PID_STARTS[i]}" && kill -9 "$pid" 2>/dev/null
  done
  ENV_PIDS=()
  ENV_PID_STARTS=()
  if [[ -n $ENV_DIR && -d $ENV_DIR && -z ${ENV_KEEP:-} ]]; then rm -rf "$ENV_DIR"; fi
}

# Registers a process started by the caller so that the cleanup kills it too; one already
# ended needs no killing.
env_track_pid() {
  local start
  start=$(env_pid_start "$1") || return 0
  ENV_PIDS+=("$1")
  ENV_PID_STARTS+=("$start")
}

# Prints when process $1 started (field 22 of /proc/PID/stat), or fails if there is none.
env_pid_start() {
  local stat fields
  { stat=$(<"/proc/$1/stat"); } 2>/dev/null || return 1
  # The command's name, in parentheses, may hold spaces: the fields after it, from the 3rd.
  read -r -a fields <<<"${stat##*) }"
  echo "${fields[19]}"
}

# True while PID $1 is still the process that started at $2.
env_pid_is() { [[ $(env_pid_start "$1") == "$2" ]]; }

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
# It runs as whatever user we are, root included, with no card modules, no autospawn, no idle exit;
# as on a desktop, a sink idle for 5 s is suspended.
env_start_pulse() {
  local rate=${1:-48000}
  ENV_RATE=$rate
  local runtime=$ENV_DIR/pulse
  mkdir -p "$runtime" "$ENV_DIR/home" && chmod 700 "$runtime" || return 1
  rm -f "$runtime/native" "$runtime/pid"  # left by a server that was killed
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
    --load="module-suspend-on-idle" \
    >>"$ENV_DIR/pulse.log" 2>&1 &
  ENV_PULSE_PID=$!
  env_track_pid "$ENV_PULSE_PID"
  ENV_SERVER=pulseaudio
  ENV_SERVER_PID=$ENV_PULSE_PID
  ENV_SERVER_PIDS=("$ENV_PULSE_PID")
  if ! env_wait_for pactl info; then
    env_fail "PulseAudio did not start: $(tail -n 5 "$ENV_DIR/pulse.log")"
    return 1
  fi
  pactl set-default-sink "$ENV_SINK" >/dev/null 2>&1
}

# A private PipeWire, as Debian 12's desktop starts it: the pipewire daemon, the wireplumber
# session manager and the pipewire-pulse server, each its own process, from Debian's own
# configuration; then a null sink made through the pulse server (default rate 48000: the
# graph's clock rate). The configuration, state and runtime directories are private, so it
# runs as root with no card and no user session, beside any other PipeWire on the machine.
env_start_pipewire() {
  local rate=${1:-48000}
  ENV_RATE=$rate
  local runtime=$ENV_DIR/pipewire config=$ENV_DIR/pipewire-config
  mkdir -p "$runtime" "$config/pipewire/pipewire.conf.d" "$ENV_DIR/pipewire-state" "$ENV_DIR/home" &&
    chmod 700 "$runtime" || return 1
  rm -rf "$runtime"/pipewire-0 "$runtime"/pipewire-0.lock "$runtime"/pipewire-0-manager* "$runtime/pulse" "$ENV_DIR/pipewire-state"
  printf 'context.properties = { default.clock.rate = %s }\n' "$rate" \
    >"$config/pipewire/pipewire.conf.d/battues-rate.conf"
  export XDG_RUNTIME_DIR=$runtime
  export XDG_CONFIG_HOME=$config
  export XDG_STATE_HOME=$ENV_DIR/pipewire-state
  export PULSE_RUNTIME_PATH=$runtime/pulse
  export PULSE_SERVER=unix:$runtime/pulse/native
  export PULSE_COOKIE=$runtime/cookie
  unset PIPEWIRE_REMOTE
  local log=$ENV_DIR/pipewire.log
  ENV_SERVER_PIDS=()
  HOME=$ENV_DIR/home pipewire >>"$log" 2>&1 &
  ENV_SERVER_PID=$!
  env_track_pid "$ENV_SERVER_PID"
  ENV_SERVER_PIDS+=("$ENV_SERVER_PID")
  env_wait_for test -S "$runtime/pipewire-0" || env_fail "PipeWire did not start: $(tail -n 5 "$log")" || return 1
  HOME=$ENV_DIR/home wireplumber >>"$ENV_DIR/wireplumber.log" 2>&1 &
  env_track_pid "$!"
  ENV_SERVER_PIDS+=("$!")
  HOME=$ENV_DIR/home pipewire-pulse >>"$ENV_DIR/pipewire-pulse.log" 2>&1 &
  env_track_pid "$!"
  ENV_SERVER_PIDS+=("$!")
  ENV_SERVER=pipewire
  env_wait_for pactl info ||
    env_fail "pipewire-pulse did not start: $(tail -n 5 "$ENV_DIR/pipewire-pulse.log")" || return 1
  pactl load-module module-null-sink sink_name="$ENV_SINK" rate="$rate" channels=2 >/dev/null ||
    env_fail "PipeWire made no null sink" || return 1
  env_wait_for env_sink_exists || env_fail "the null sink did not appear" || return 1
  pactl set-default-sink "$ENV_SINK" >/dev/null 2>&1
  # The policy links a stream only once wireplumber has seen the sink.
  env_wait_for env_default_sink_is_ours || env_fail "wireplumber did not take the null sink" || return 1
}

env_sink_exists() { pactl list short sinks | grep -q "[[:space:]]$ENV_SINK[[:space:]]"; }
env_default_sink_is_ours() { [[ $(pactl get-default-sink 2>/dev/null) == "$ENV_SINK" ]]; }

# Starts the sound server named by $1 ("pulseaudio" or "pipewire") at rate $2 (default 48000).
env_start_sound_server() {
  case "${1:-}" in
    pulseaudio | pulse) env_start_pulse "${2:-48000}" ;;
    pipewire) env_start_pipewire "${2:-48000}" ;;
    *) env_fail "unknown sound server \"${1:-}\" (pulseaudio or pipewire)" ;;
  esac
}

# Kills the running sound server and all its processes at once, as a crash would, and waits
# until they are gone. Clients see their connection drop.
env_stop_sound_server() {
  local pid
  ((${#ENV_SERVER_PIDS[@]})) || return 0
  for pid in "${ENV_SERVER_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  for pid in "${ENV_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  ENV_SERVER_PIDS=()
  ENV_SERVER_PID=""
  ENV_PULSE_PID=""
}

# The playback streams of the server's clients, one line each.
env_playback_streams() { pactl list short sink-inputs 2>/dev/null; }
# The playback streams that are not paused (corked), one "Sink Input #N" line each: what plays.
env_playing_streams() {
  pactl list sink-inputs 2>/dev/null |
    awk '/^Sink Input #/ { input = $0 } /^[[:space:]]*Corked: no/ { print input }'
}

# An X server on the first free display; exports DISPLAY. -noreset: a client that connects
# while the last one leaves would otherwise find the server resetting, and fail.
env_start_xvfb() {
  local fifo=$ENV_DIR/displayfd display=""
  mkfifo "$fifo" || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >"$ENV_DIR/xvfb.log" 2>&1 &
  ENV_XVFB_PID=$!
  env_track_pid "$ENV_XVFB_PID"
  read -r -t $((ENV_START_TIMEOUT_TENTHS / 10)) display <"$fifo"
  [[ -n $display ]] || env_fail "Xvfb did not start: $(tail -n 5 "$ENV_DIR/xvfb.log")" || return 1
  export DISPLAY=:$display
}

# Keeps the null sink rendering in small blocks, so that its monitor delivers sound as it is
# played. Left alone, the null sink renders two seconds at a time and its monitor delivers
# nothing in between; a low-latency silent stream brings the block down to a few milliseconds.
# Returns once the monitor keeps pace with real time. A desktop has no such stream: never use it
# where what a pupil meets is measured (latency, idle cost).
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
  ENV_RECORD_FILE=$file
  parec --device="$ENV_SINK.monitor" --file-format=wav --format=s16le --channels=2 --rate="$ENV_RATE" \
    --latency-msec=10 "$file" 2>"$ENV_DIR/parec.log" &
  ENV_RECORD_PID=$!
  env_track_pid "$ENV_RECORD_PID"
  env_wait_for env_recorder_connected || env_fail "parec did not connect: $(cat "$ENV_DIR/parec.log")" || return 1
  env_wait_for_recorder_in_step "$file"
}

# Waits until the recording grows in step with real time. PulseAudio's null sink renders
# blocks of up to two seconds while nothing asks it for less, and takes the recorder's
# request only at the end of the block under way: until then its monitor delivers nothing,
# and a stream that starts meanwhile waits for that block too. That is the null sink's way,
# not a desktop's (a card's sink takes a new latency at once), so the recorder, our
# microphone, settles before anything is measured. It plays nothing, unlike a feeder stream.
env_wait_for_recorder_in_step() {
  local file=$1 wanted=$((ENV_RATE * 4 / 20)) tries=60 before after  # 50 ms of 16-bit stereo
  while ((tries-- > 0)); do
    before=$(stat -c %s "$file" 2>/dev/null || echo 0)
    sleep 0.1
    after=$(stat -c %s "$file" 2>/dev/null || echo 0)
    ((after - before >= wanted)) && return 0
  done
  env_fail "the null sink's monitor does not deliver sound"
}

# Seconds of sound in the recording so far: where in it an event now falls, give or take what
# the recorder has not yet written (tens of milliseconds).
env_record_offset() {
  local size
  size=$(stat -c %s "$ENV_RECORD_FILE" 2>/dev/null || echo 44)
  awk -v s="$size" -v r="$ENV_RATE" 'BEGIN { printf "%.3f", (s > 44 ? s - 44 : 0) / 4 / r }'
}

env_recorder_connected() { pactl list short source-outputs | grep -q .; }

# Stops the recorder and lets it finish the WAV header.
env_record_stop() {
  [[ -n $ENV_RECORD_PID ]] || return 0
  kill -TERM "$ENV_RECORD_PID" 2>/dev/null
  wait "$ENV_RECORD_PID" 2>/dev/null
  ENV_RECORD_PID=""
}
