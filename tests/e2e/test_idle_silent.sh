#!/usr/bin/env bash
# The real program started and left alone, under the sound server BATTUES_SOUND_SERVER names:
# it is silent, its stream made but paused, as long as no note has to sound; the first question
# then plays it, and once it is given up its stream is paused again after the idle delay.
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
source "$BATTUES_SOURCE_DIR/tests/e2e/window_helpers.sh"
desktop_start
silence_peak_db=-60
left_alone_s=3

peak_db() { sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ {print ($4 == "-inf") ? -200 : $4}'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

env_record_start "$ENV_DIR/alone.wav" || fail "cannot record"
app_start
window=$(app_window_of_size 640x480) || fail "the main window did not appear: $(cat "$ENV_DIR/app.log")"
for ((s = 0; s < left_alone_s; s++)); do
  playing=$(env_playing_streams)
  [[ -z $playing ]] || fail "the program left alone plays a stream ${s} s after its window: $playing"
  sleep 1
done
[[ -n $(env_playback_streams) ]] || fail "the program left alone made no stream ready for its first question"
env_record_stop
peak=$(peak_db "$ENV_DIR/alone.wav")
below "$peak" "$silence_peak_db" || fail "the program left alone is heard (peak $peak dBFS)"
note "left alone ${left_alone_s} s: its stream paused, peak $peak dBFS"

# The output starts when a note must sound, and the metre is heard.
env_record_start "$ENV_DIR/question.wav" || fail "cannot record"
press_at "$window" 130 454
sleep 1.5
[[ -n $(env_playing_streams) ]] || fail "no playback stream while a question plays"
env_record_stop
# Once the question is given up (STOP), the stream is paused again after the idle delay (the
# watcher's own period and a slow machine allowed for).
press_at "$window" 83 454
idle_stop_s=5
paused_after=""
for ((tenth = 0; tenth < (idle_stop_s + 3) * 10; tenth++)); do
  if [[ -z $(env_playing_streams) ]]; then paused_after=$tenth; break; fi
  sleep 0.1
done
[[ -n $paused_after ]] || fail "the stream still plays $((idle_stop_s + 3)) s after STOP: $(pactl list sink-inputs | grep -E "Sink Input|Corked|media.name")"
((paused_after >= (idle_stop_s - 1) * 10)) || fail "the stream was paused only $paused_after tenths of a second after STOP"
note "paused again $(awk -v t="$paused_after" 'BEGIN { printf "%.1f", t / 10 }') s after STOP"
[[ -s $ENV_DIR/app.log ]] && fail "the program wrote to stderr: $(head -5 "$ENV_DIR/app.log")"

press_at "$window" 620 460
app_wait_end 10 || fail "the program did not end after the quit button"
[[ $APP_STATUS -eq 0 ]] || fail "exit code $APP_STATUS"
echo "PASS"
