#!/usr/bin/env bash
# The sample game converted for both screens, pictures and scripts only, for
# the tests that compose scenes from its pictures: OUT/320x240, OUT/640x480.
set -euo pipefail
samplegame="$1" convVarnek="$2" out="$3"
rm -rf "$out"
mkdir -p "$out/320x240" "$out/640x480"
"$samplegame" "$out/install" > /dev/null
for size in 320x240 640x480; do
  "$convVarnek" --source "$out/install" --output "$out/$size" --screen "$size" --no-music --no-voices > /dev/null
done
rm -rf "$out/install"
