#!/usr/bin/env bash
# The demo: generates the sample game, converts it with convVarnek for both
# handheld screens into play folders (with the opening movie copied into
# data\jmv), draws a contact sheet of each tree's converted pictures, then
# plays the game: in a window when there is a display (closing it ends the
# demo), else (or with --headless, or when the window does not open) the
# whole game headless from start-up, written as a contact sheet of
# screenshots and a WAVE file of its sound.
#   demo.sh [--headless]
set -euo pipefail
headless=0
case "${1:-}" in
    "") ;;
    --headless) headless=1 ;;
    *) echo "usage: demo.sh [--headless]" >&2; exit 2 ;;
esac
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VN_BUILD_DIR:?VN_BUILD_DIR not set}"
samplegame="$build/tools/samplegame/samplegame"
convert="$build/converter/app/convVarnek"
work="$build/demo"
start=$(date +%s)
rm -rf "$work"
mkdir -p "$work"

echo "== generating the sample game into $work/install"
"$samplegame" "$work/install"
"$build/tools/pac/pac" extract "$work/install/Script.pac" "$work/scripts" >/dev/null
echo "== opcodes used by the story's scripts"
"$build/tools/vnscript/vnscript" ops "$work/scripts"/*.bin | tail -n 1

for size in 320x240 640x480; do
    play="$work/play-$size"
    echo "== converting for $size into $play/data"
    "$convert" --source "$work/install" --output "$play" --screen "$size" | tail -n 1
    mkdir -p "$play/data/jmv"
    cp "$work/install/jmv/Opening.jmv" "$work/install/jmv/Opening.mp3" "$play/data/jmv/"
    # The players look for their MP3 decoder in the play folder.
    cp "$build/engine/frame/Opaline.ovl" "$play/"
    # Music, voices and effects switched on, as a player would set them.
    printf '[MUSIC_CONFIG]\r\nPCM=2\r\n[VOICE_CONFIG]\r\nVOICE_PLAY=2\r\n[SE_CONFIG]\r\nSE_PLAY=2\r\n' > "$play/varnek.cfg"
    vga=""
    [[ "$size" == 640x480 ]] && vga="-vga"
    "$samplegame" --contact-sheet$vga "$play/data" "$work/contact-sheet-$size.png"
done

echo "== sizes"
du -sh "$work/install" "$work/play-320x240/data" "$work/play-640x480/data"
echo "== contact sheets of the pictures"
ls "$work"/contact-sheet-*.png

# The whole game headless at 320x240 from start-up: the movie and the title
# cut short, new game, both endings (the reference playthroughs), back at
# the title, the gallery and the replay list.
play_headless() {
    local out="$work/playthrough"
    rm -rf "$out"
    mkdir -p "$out/shots"
    echo "== the whole game, headless at 320x240, into $out"
    # A copy of the play folder, with no system data yet; music on, but
    # voices and effects off as the reference playthroughs were timed (an
    # automatic message waits for its voice).
    cp -r "$work/play-320x240" "$out/root"
    rm -rf "$out/root/data/save"
    cp "$root/engine/story/playthrough/varnek.cfg" "$out/root/varnek.cfg"
    "$root/engine/story/playthrough/whole-game.sh" 1 good bad > "$out/events.txt"
    declare -A mark
    local name frame
    while read -r _ name frame; do mark[$name]=$frame; done < <(grep '^#@ ' "$out/events.txt")
    # Frames worth a look, as "FRAME what"; story frames count from the
    # event files' frame 1 (see their comments).
    local s1=$((${mark[story-1]} - 1)) s2=$((${mark[story-2]} - 1))
    local shots=(
        "2 opening-movie" "60 title" "$((s1 + 440)) first-scene" "$((s1 + 766)) first-choice"
        "$((s1 + 960)) eye-catch" "$((s1 + 1852)) second-choice" "$((s1 + 2200)) good-ending"
        "$((${mark[title-1]} + 20)) title-again" "$((s2 + 766)) first-choice-again" "$((s2 + 1192)) lake"
        "$((s2 + 1392)) bad-ending" "$((s2 + 1442)) badend" "${mark[gallery]} gallery" "${mark[replay]} replay"
    )
    local args=() shot files=()
    for shot in "${shots[@]}"; do
        read -r frame name <<< "$shot"
        files+=("$out/shots/$(printf 'frame-%05d' "$frame")-$name.png")
        args+=(--shot "$frame:${files[-1]}")
    done
    "$build/engine/frame/player-sigmarion3" --root "$out/root" --headless --events "$out/events.txt" \
        --frames "${mark[end]}" --audio-out "$out/playthrough.wav" --dump-state "$out/end.json" "${args[@]}"
    "$samplegame" --shot-sheet "$out/contact-sheet.png" "${files[@]}" \
        --sheet-title "LucentGrove at 320 x 240, headless from start-up: ${mark[end]} frames" > /dev/null
    echo "contact sheet: $out/contact-sheet.png"
    echo "sound:         $out/playthrough.wav"
    echo "screenshots:   $out/shots"
}

# The game in a window at 640x480, from its opening movie; false when the
# window does not open (or the player fails).
play_window() {
    echo "== playing in a window at 640x480: close it to end the demo"
    "$build/engine/frame/player-pocketpc" --root "$work/play-640x480"
}

if ((headless == 0)) && [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    play_window || { echo "== the window did not open: playing headless instead"; play_headless; }
else
    play_headless
fi
echo "demo finished in $(( $(date +%s) - start )) s"
