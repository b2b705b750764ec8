# Helpers for end-to-end tests of the real program under Xvfb: start it, find its window,
# press at window coordinates, take screenshots, wait for its end. Source after test_env.sh.

BATTUES_TITLE="Reconnaissance auditive de battues"
APP_PID=""
APP_STATUS=""

# A test that sets BATTUES_SOUND_LOG before app_start gets the program's log of where each
# note went printed with its failure: what was sent, dropped or re-anchored, for a post-mortem;
# one that sets FAIL_RECORDING to its recording gets that recording's dropouts too.
fail() {
  echo "FAIL: $*" >&2
  if [[ -n ${BATTUES_SOUND_LOG:-} && -s ${ENV_DIR:-}/app.log ]]; then
    echo "-- the program's sound log (last 80 lines):" >&2
    tail -n 80 "$ENV_DIR/app.log" >&2
  fi
  # And where the recording went silent inside sound, if anywhere: a dropout, not the program's
  # schedule, may have taken a click away.
  if [[ -n ${FAIL_RECORDING:-} && -s $FAIL_RECORDING ]]; then
    echo "-- dropouts in $(basename "$FAIL_RECORDING"): $(/usr/bin/python3 "$BATTUES_SOURCE_DIR/tests/e2e/analyse_clicks.py" --gaps "$FAIL_RECORDING" | xargs -r -d '\n' printf '%s; ')" >&2
  fi
  exit 1
}
note() { echo "-- $*"; }

# A private desktop for the program: session bus, a sound server with a null sink (the one
# BATTUES_SOUND_SERVER names, pulseaudio or pipewire; PulseAudio by default), X server.
desktop_start() {
  env_setup
  env_start_session_bus || fail "no session bus"
  env_start_sound_server "${BATTUES_SOUND_SERVER:-pulseaudio}" 48000 || fail "no ${BATTUES_SOUND_SERVER:-pulseaudio}"
  env_start_xvfb || fail "no X server"
}

# Starts the program with HOME in the private directory; its stderr goes to $ENV_DIR/app.log.
app_start() {
  mkdir -p "$ENV_DIR/home"
  HOME=$ENV_DIR/home "$BATTUES_BUILD_DIR/battues" >"$ENV_DIR/app.out" 2>"$ENV_DIR/app.log" &
  APP_PID=$!
  env_track_pid "$APP_PID"
}

# Prints the id of the program's visible window of the given size ("640x480"), waiting for it.
app_window_of_size() {
  local size=$1 tries=200 id
  while ((tries-- > 0)); do
    for id in $(xdotool search --onlyvisible --name "^$BATTUES_TITLE\$" 2>/dev/null); do
      if [[ $(window_size "$id") == "$size" ]]; then echo "$id"; return 0; fi
    done
    kill -0 "$APP_PID" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# The visible windows of the program, as "id size" lines.
app_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name "^$BATTUES_TITLE\$" 2>/dev/null); do
    echo "$id $(window_size "$id")"
  done
}

window_size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
window_origin() { xwininfo -id "$1" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} END{print x, y}'; }

# Presses the left button at window coordinates (x, y) of window $1.
press_at() {
  local id=$1 x=$2 y=$3 ox oy
  read -r ox oy < <(window_origin "$id")
  xdotool mousemove --sync $((ox + x)) $((oy + y)) click 1
}

# Saves a screenshot of the whole screen.
screenshot() { import -window root "$1"; }

# Prints the colour of pixel (x, y) of an image as "r,g,b".
pixel_of() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | awk 'NR==2{gsub(/[()]/,"",$2); split($2,c,","); print c[1] "," c[2] "," c[3]}'
}

# The cell whose highlight area differs from the board picture in screenshot $1 (window at
# $2, $3), found from the box of the differences in one pass, or nothing.
differing_cell() {
  local x y
  read -r x y < <(convert "$1" -crop "617x405+$(($2 + 10))+$(($3 + 17))" +repage \
    "$BATTUES_SOURCE_DIR/assets/board.png" -crop 617x405+0+0 +repage \
    -compose difference -composite -trim -format "%X %Y" info: 2>/dev/null)
  [[ -n ${x:-} ]] && echo $(((${y#+} / 81) * 6 + ${x#+} / 103 + 1))
}

# Succeeds when screenshot $1 (window at $2, $3) shows cell $4's highlight area exactly inverted.
cell_is_plain_inverted() {
  local c=$((($4 - 1) % 6)) r=$((($4 - 1) / 6))
  convert "$1" -crop "100x80+$(($2 + 10 + c * 103))+$(($3 + 17 + r * 81))" +repage "$ENV_DIR/shown_cell.png"
  convert "$BATTUES_SOURCE_DIR/assets/board.png" -negate -crop "100x80+$((c * 103))+$((r * 81))" \
    +repage "$ENV_DIR/plain_cell.png"
  [[ $(compare -metric AE "$ENV_DIR/shown_cell.png" "$ENV_DIR/plain_cell.png" null: 2>&1) == 0 ]]
}

# Waits up to $1 seconds for the program to end; sets APP_STATUS to its exit code.
app_wait_end() {
  local tenths=$(($1 * 10))
  while ((tenths-- > 0)); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"
      APP_STATUS=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Pitches of one cycle of each metre's pattern (84 starts a cycle, 72 a group, 60 the rest).
cycle_of() {
  local patterns=(11 1313 1312 1213 131313 121213 131212 131312 121313 11111111 13121212
    12121213 13121213 12121313 13131312 2131 3121 212121 3131 312121 212131 21212121 313121
    213131 313131 31212121 21212131 21213131 31313121 31313131)
  local p=${patterns[$(($1 - 1))]} out="" j k
  for ((j = 0; j < ${#p}; j += 2)); do
    for ((k = 0; k < ${p:j:1}; k++)); do
      if ((k > 0)); then out+="60 "; elif ((j == 0)); then out+="84 "; else out+="72 "; fi
    done
  done
  echo "$out"
}

# The board cell whose 100 x 80 press-grid area shows inverted in a screenshot, or nothing;
# $4 (default 0) pixels of the area may differ (the keyboard's focus frame may lie over it).
highlighted_cell() {
  local shot=$1 ox=$2 oy=$3 allowed=${4:-0} m c r diff
  convert "$BATTUES_SOURCE_DIR/assets/board.png" -negate "$ENV_DIR/board_negated.png"
  for m in $(seq 30); do
    c=$(((m - 1) % 6)); r=$(((m - 1) / 6))
    convert "$shot" -crop "100x80+$((ox + 10 + c * 103))+$((oy + 17 + r * 81))" +repage "$ENV_DIR/cell.png"
    convert "$ENV_DIR/board_negated.png" -crop "100x80+$((c * 103))+$((r * 81))" +repage "$ENV_DIR/cell_ref.png"
    diff=$(compare -metric AE "$ENV_DIR/cell.png" "$ENV_DIR/cell_ref.png" null: 2>&1)
    if [[ $diff =~ ^[0-9]+$ ]] && ((diff <= allowed)); then echo "$m"; return; fi
  done
}

# Checks clicks ("onset note" lines, in order) against the cycle of metre $1 from its start;
# prints what is wrong and fails when a pitch is not the metre's.
pitches_against_cycle() {
  local metre=$1 i expected heard
  shift
  local clicks=("$@") cycle
  read -r -a cycle < <(cycle_of "$metre")
  for i in "${!clicks[@]}"; do
    expected=${cycle[$((i % ${#cycle[@]}))]}
    heard=${clicks[i]#* }
    [[ $heard == "$expected" ]] || { echo "click $i is note $heard, expected $expected (clicks: ${clicks[*]})"; return 1; }
  done
}
