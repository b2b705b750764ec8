#!/usr/bin/env bash
# The link checker on a fixture: it reports the three broken links, and only them.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
output=$(/usr/bin/python3 "$here/check_links.py" "$here/fixture/links.md")
status=$?
fail() { echo "FAIL: $*" >&2; echo "$output" >&2; exit 1; }
((status == 1)) || fail "exit status $status, not 1"
expected=("missing.md: no file" "other.md#absent: no heading #absent" "images/none.png: no file")
for problem in "${expected[@]}"; do
  grep -qF ": $problem" <<<"$output" || fail "not reported: $problem"
done
(($(wc -l <<<"$output") == ${#expected[@]})) || fail "a good link was reported"
echo PASS
