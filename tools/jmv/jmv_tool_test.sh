#!/usr/bin/env bash
# The jmv command line: help, version, usage errors as one line with exit 2,
# and a file that is no movie refused with exit 1. Making and describing a
# movie runs in the sample game's pipeline test.
set -euo pipefail
jmv="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$jmv" --version | grep -qx "jmv [0-9][0-9.]*"
"$jmv" --help > "$work/help"
for word in make info; do grep -q "^  $word " "$work/help"; done
"$jmv" make --help > "$work/help"
for option in --fps --quality; do grep -q -- "$option" "$work/help"; done
for args in "" "bogus" "make out.jmv" "make out.jmv --fps 0 a.png" "make out.jmv --fps 10 --quality 4 a.png" \
            "make out.jmv --fps x a.png" "info" "info a b"; do
  status=0
  # shellcheck disable=SC2086
  "$jmv" $args > /dev/null 2> "$work/err" || status=$?
  [[ "$status" == 2 && "$(wc -l < "$work/err")" == 1 ]] || { echo "'$args': exit $status" >&2; exit 1; }
done
[[ ! -e out.jmv ]]  # nothing written on a usage error
printf 'JMV1' > "$work/short.jmv"
status=0
"$jmv" info "$work/short.jmv" 2> "$work/err" || status=$?
[[ "$status" == 1 ]]
grep -q "short.jmv: not a whole JMV movie: shorter than the 48-byte header" "$work/err"
