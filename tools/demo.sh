#!/usr/bin/env bash
# The demo: generates the sample game, converts it with convVarnek for both
# handheld screens into play folders (with the opening movie copied into
# data\jmv), and draws a contact sheet of each tree's converted pictures.
set -euo pipefail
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

echo "== the first scene, headless at 320x240, with its sound"
scene="$work/first-scene"
mkdir -p "$scene"
# KEY_C once a second moves the story on.
seq 60 60 1800 | sed 's/$/ key C/' > "$scene/events.txt"
"$build/engine/frame/player-sigmarion3" --root "$work/play-320x240" --headless --start-script 共通01.bin \
    --events "$scene/events.txt" --frames 1800 --audio-out "$scene/first-scene.wav" \
    --shot 300:"$scene/frame-0300.png" --shot 900:"$scene/frame-0900.png" --dump-state "$scene/end.json"
ls "$scene"/first-scene.wav "$scene"/frame-*.png

echo "== sizes"
du -sh "$work/install" "$work/play-320x240/data" "$work/play-640x480/data"
echo "== contact sheets"
ls "$work"/contact-sheet-*.png
echo "demo finished in $(( $(date +%s) - start )) s"
