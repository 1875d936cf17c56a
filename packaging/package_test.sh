#!/usr/bin/env bash
# The .deb that `./dev package` made, unpacked into a scratch root with
# dpkg -x and run from there: its Depends, its layout (programs, overlay,
# desktop entries, icons, manual pages, completion), --version, the sample
# game written by the installed samplegame and converted by the installed
# convVarnek into the per-user folder, a headless player run on it without
# --root (overlay found in usr/lib/varnek, F12 screenshot), and lintian.
# Exits 77 (skipped) when there is no package or it is older than a program
# of the build. Arguments: the package folder, a scratch folder, the
# build's programs.
set -euo pipefail
packages="$1" work="$(realpath -m "$2")"
shift 2
deb="$(ls -t "$packages"/varnek_*.deb 2>/dev/null | head -n 1 || true)"
if [[ -z "$deb" ]]; then
  echo "no package in $packages; ./dev package makes one"
  exit 77
fi
for built in "$@"; do
  if [[ "$built" -nt "$deb" ]]; then
    echo "$deb is older than $built; ./dev package makes a new one"
    exit 77
  fi
done
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
root="$work/root"
dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin"

depends="$(dpkg-deb -f "$deb" Depends)"
for pkg in libsdl2-2.0-0 libmpg123-0 libmp3lame0 libsndfile1 libsoxr0 libgtk-3-0 libfreetype6 libfontconfig1 \
           fonts-ipafont-gothic; do
  grep -qE "(^|, )$pkg( |,|$)" <<< "$depends" || fail "Depends lacks $pkg: $depends"
done

programs=(convVarnek player-sigmarion3 player-pocketpc mlz rbp pac vnscript jmv vnsave samplegame)
for program in "${programs[@]}"; do
  [[ -x "$bin/$program" ]] || fail "no usr/bin/$program"
  [[ -s "$root/usr/share/man/man1/$program.1.gz" ]] || fail "no manual page for $program"
  [[ -f "$root/usr/share/bash-completion/completions/$program" ]] || fail "no completion for $program"
  [[ "$("$bin/$program" --version)" == "$program 1.0" ]] || fail "$program --version"
done
[[ -f "$root/usr/lib/varnek/Opaline.ovl" ]] || fail "no usr/lib/varnek/Opaline.ovl"
for app in convVarnek player-sigmarion3 player-pocketpc; do
  desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "$app.desktop"
  for size in 16 22 24 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon"
  done
done

# Nothing of the user's: the per-user folder and Wine live in the scratch folder.
export HOME="$work/home" XDG_DATA_HOME="$work/xdg"
mkdir -p "$HOME"
"$bin/samplegame" "$work/game" > /dev/null
"$bin/convVarnek" --source "$work/game" --screen 640x480 --no-music --no-voices > /dev/null
data="$XDG_DATA_HOME/varnek/data"
[[ -f "$data/bg_vga.mlz" && -f "$data/Script.mlz" ]] || fail "convVarnek did not write into $data"

# The first scene, with F12 pressed on its first message.
printf '300 key F12\n' > "$work/events.txt"
"$bin/player-pocketpc" --headless --start-script 共通01.bin --frames 320 --events "$work/events.txt" \
  --shot 300:"$work/frame300.png" --dump-state "$work/end.json" 2> "$work/err.txt" ||
  { cat "$work/err.txt"; fail "the headless run"; }
for field in '"decoderBound": true' '"title": "Varnek"' '"script": "共通01.bin"'; do
  grep -qF "$field" "$work/end.json" || fail "the headless run's state has no $field: $(cat "$work/err.txt")"
done
shots=("$XDG_DATA_HOME"/varnek/screenshots/*.png)
[[ ${#shots[@]} -eq 1 && -f "${shots[0]}" ]] || fail "F12 wrote no screenshot into $XDG_DATA_HOME/varnek/screenshots"
cmp -s "${shots[0]}" "$work/frame300.png" || fail "the F12 screenshot differs from --shot 300"
[[ -f "$XDG_DATA_HOME/varnek/varnek.cfg" ]] || fail "no varnek.cfg in the per-user folder"

lintian "$deb" > "$work/lintian.txt" 2>&1 || true
if grep -q '^E: ' "$work/lintian.txt"; then
  cat "$work/lintian.txt"
  fail "lintian reports errors"
fi
echo "installed and ran $deb"
