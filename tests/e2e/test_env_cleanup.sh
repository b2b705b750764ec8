#!/usr/bin/env bash
# The end of a test's environment (env_cleanup in test_env.sh) kills the processes the test
# registered and nothing else: a registered PID whose process ended may by then be another
# process's, as the kernel hands PIDs out again, and that process goes on running.
# The PID's reuse is arranged through /proc/sys/kernel/ns_last_pid in a PID namespace of the
# test's own (root); without them the test is skipped (77).
set -uo pipefail
source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
[[ -w /proc/sys/kernel/ns_last_pid ]] || { echo "SKIP: /proc/sys/kernel/ns_last_pid is not writable"; exit 77; }
unshare --pid --fork --mount-proc true 2>/dev/null || { echo "SKIP: no PID namespace of our own"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/battues-cleanup.XXXXXX") || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A test that registers a running process: the cleanup at its exit ends it.
(
  env_setup
  sleep 60 &
  echo "$!" >"$dir/running"
  env_track_pid "$!"
)
running=$(<"$dir/running")
for _ in $(seq 20); do kill -0 "$running" 2>/dev/null || break; sleep 0.1; done
kill -0 "$running" 2>/dev/null && { fail "the registered process $running still runs"; kill -9 "$running"; }

# A test whose registered process ended, its PID then given to a process the test did not
# start: the cleanup at its exit leaves that one running. This runs in a PID namespace of its
# own, so that no other process on the machine takes the PID between the arrangement and the
# stranger's start.
unshare --pid --fork --mount-proc bash -c '
  source "$BATTUES_SOURCE_DIR/tests/e2e/test_env.sh"
  dir=$1
  (
    env_setup
    sleep 0.01 &
    ended=$!
    env_track_pid "$ended"
    wait "$ended"
    echo $((ended - 1)) >/proc/sys/kernel/ns_last_pid
    sleep 60 </dev/null >/dev/null 2>&1 &
    echo "$ended $!" >"$dir/reused"
  )
  read -r ended stranger <"$dir/reused"
  # The cleanup ran to its end in the trap, before the subshell exit.
  if [[ $stranger == "$ended" ]] && kill -0 "$stranger" 2>/dev/null; then
    echo alive >>"$dir/reused"
  fi
' reuse "$dir" || fail "the PID namespace of the reuse case did not run"
{ read -r ended stranger; read -r alive; } <"$dir/reused"
if [[ $stranger != "$ended" ]]; then
  fail "the fixture did not hand PID $ended to the stranger (it got $stranger)"
elif [[ ${alive:-} != alive ]]; then
  fail "the cleanup killed $stranger, a process its test did not start"
fi
rm -rf "$dir"
((failures == 0)) || exit 1
echo "PASS"
