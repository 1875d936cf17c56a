#!/usr/bin/env bash
# The vnscript tool from the shell: every story script assembled, printed
# back and assembled again to the same bytes; the opcode survey; a bad
# source refused with its line number; and help, version and usage errors.
set -euo pipefail
vnscript="$1"
story="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for source in "$story"/*.vns; do
  name="$(basename "$source" .vns)"
  "$vnscript" asm "$source" "$work/$name"
  "$vnscript" dis "$work/$name" > "$work/$name.dis"
  "$vnscript" asm "$work/$name.dis" "$work/$name.again"
  cmp "$work/$name" "$work/$name.again"
done
"$vnscript" ops "$work"/*.bin | tail -n 1 | grep -q "^used 77 of 77 opcodes"
printf 'Nop\nsay 1 2 "ok"\nJump nowhere\n' > "$work/bad.vns"
if "$vnscript" asm "$work/bad.vns" "$work/bad.bin" 2> "$work/err"; then
  echo "a bad source was accepted" >&2
  exit 1
fi
grep -q "bad.vns: line 3: undefined label 'nowhere'" "$work/err"
[[ ! -e "$work/bad.bin" ]]

# The command line: help, version, and usage errors as one line with exit 2.
"$vnscript" --version | grep -qx "vnscript [0-9][0-9.]*"
"$vnscript" --help > "$work/help"
for word in asm dis ops; do grep -q "^  $word " "$work/help"; done
"$vnscript" asm --help | grep -q "OUT.bin"
for args in "" "bogus" "asm only-one" "dis a b" "ops" "--nope"; do
  status=0
  # shellcheck disable=SC2086
  "$vnscript" $args > /dev/null 2> "$work/err" || status=$?
  [[ "$status" == 2 && "$(wc -l < "$work/err")" == 1 ]] || { echo "'$args': exit $status" >&2; exit 1; }
done
