#!/usr/bin/env bash
# The sample game from start-up, as one event file on standard output: for
# each ending named (good, bad), the opening movie and the title's intro cut
# short, "new game" and the reference playthrough of that ending moved to
# where the story begins; then, back at the title, the extras menu, the
# gallery, its return button and the replay list.
#   whole-game.sh SCALE [--again] ENDING...
# SCALE: 1 for 320 x 240, 2 for 640 x 480. Once an ending has been reached
# (here, or by an earlier run on the same root: --again), the story opens
# with one more message, which takes two more key presses: the rest of the
# playthrough comes 48 frames later.
# Lines "#@ NAME FRAME" mark the frames worth a look: "story-N" the frame
# that stands for frame 1 of ending N's event file, "title-N" the first
# after its return to the title, "gallery" and "replay" once each list is
# up, "end" the last frame.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scale="${1:?SCALE}"
shift
again=0
if [[ "${1:-}" == --again ]]; then
    again=48
    shift
fi

# The frame after which an ending's story returns to the title, counted as
# in its event file (the story begun at frame 1).
declare -A returns=([good]=2472 [bad]=1516)

# Events of FILE, FRAME moved on by OFFSET, tap positions times the scale.
moved() {
    awk -v o="$2" -v s="$scale" '
        /^[0-9]/ {
            line = $0; sub(/[ \t]*#.*/, "", line); n = split(line, f, /[ \t]+/)
            f[1] += o
            if (f[2] == "tap") { f[3] *= s; f[4] *= s }
            out = f[1]; for (i = 2; i <= n; ++i) out = out " " f[i]; print out
        }' "$1"
}
at() { echo "$(($1 + $2)) $3"; }
tap() { echo "$(($1 + $2)) tap $(($3 * scale)) $(($4 * scale))"; }

# The opening movie begins at OFFSET + 1; C ends it, C ends the intro, and
# the menu is up by OFFSET + 60.
title() {
    at "$1" 3 "key C"
    at "$1" 8 "key C"
}

offset=0
n=0
for ending in "$@"; do
    file="$here/$ending-ending.events"
    [[ -f "$file" && -n "${returns[$ending]:-}" ]] || { echo "whole-game.sh: no ending \"$ending\"" >&2; exit 2; }
    n=$((n + 1))
    title "$offset"
    at "$offset" 60 "key DOWN  # new game"
    at "$offset" 65 "key C"
    # A second's fade to black: the story's first frame is OFFSET + 131.
    story=$((offset + 130 + again))
    echo "#@ story-$n $((story + 1))"
    moved "$file" "$story"
    again=48
    offset=$((story + ${returns[$ending]}))
    echo "#@ title-$n $((offset + 1))"
done

# The extras: their button on the main menu, then the gallery; its return
# button fades back to the extras menu, then the replay list. Positions are
# of the 320 x 240 screen.
title "$offset"
tap "$offset" 60 240 218
tap "$offset" 140 160 120
echo "#@ gallery $((offset + 275))"
tap "$offset" 285 307 7
tap "$offset" 460 160 144
echo "#@ replay $((offset + 600))"
echo "#@ end $((offset + 610))"
