#!/usr/bin/env bash
# The vnsave command line: help, version, usage errors as one line with
# exit 2, and files that are no save refused with exit 1. Dumping real
# slots runs in the player's save tests.
set -euo pipefail
vnsave="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$vnsave" --version | grep -qx "vnsave [0-9][0-9.]*"
"$vnsave" --help > "$work/help"
for word in dump picture; do grep -q "^  $word " "$work/help"; done
for args in "" "bogus" "dump" "dump a b" "picture a"; do
  status=0
  # shellcheck disable=SC2086
  "$vnsave" $args > /dev/null 2> "$work/err" || status=$?
  [[ "$status" == 2 && "$(wc -l < "$work/err")" == 1 ]] || { echo "'$args': exit $status" >&2; exit 1; }
done
head -c 100 /dev/zero > "$work/short.dat"
status=0
"$vnsave" dump "$work/short.dat" 2> "$work/err" || status=$?
[[ "$status" == 1 ]]
grep -q "short.dat: not a save slot: shorter than the 9676-byte save record" "$work/err"
printf 'CKG1' > "$work/system.dat"
status=0
"$vnsave" dump "$work/system.dat" 2> "$work/err" || status=$?
[[ "$status" == 1 ]]
grep -q "system.dat: not whole system data: cut short" "$work/err"
status=0
"$vnsave" dump "$work/missing.dat" 2> "$work/err" || status=$?
[[ "$status" == 1 ]]
