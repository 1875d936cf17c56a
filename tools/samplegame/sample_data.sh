#!/usr/bin/env bash
# The sample game converted for both screens, for the tests that compose
# scenes from its pictures and run its story: OUT/320x240 (with its voices),
# OUT/640x480 (pictures and scripts only).
set -euo pipefail
samplegame="$1" convVarnek="$2" out="$3"
rm -rf "$out"
mkdir -p "$out/320x240" "$out/640x480"
"$samplegame" "$out/install" > /dev/null
"$convVarnek" --source "$out/install" --output "$out/320x240" --screen 320x240 --no-music > /dev/null
"$convVarnek" --source "$out/install" --output "$out/640x480" --screen 640x480 --no-music --no-voices > /dev/null
rm -rf "$out/install"
