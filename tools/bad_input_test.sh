#!/usr/bin/env bash
# Bad inputs for every tool and for convVarnek: missing, empty, cut off, not
# the format, an output that cannot be written. Each row gives the exit
# status and the start of the one message on standard error.
set -euo pipefail
conv="$1" mlz="$2" rbp="$3" pac="$4" samplegame="$5" vnscript="$6" jmv="$7" story="$8"
w="$(mktemp -d)"
trap 'chmod -R u+w "$w"; rm -rf "$w"' EXIT
cd "$w"
export WINEPREFIX="$w/no-wine"  # no registry: the command line must name the game

# Fixtures, made here from each other: a 2 x 1 BMP, its RBP, PNG and movie,
# a compiled script, archives of both kinds, and their broken copies.
printf 'BM\x3e\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00' > pic.bmp
printf '\x01\x00\x18\x00\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >> pic.bmp
printf '\x00\x00\x00\x00\x00\x00\xff\xff\xff\x00\x00\x00' >> pic.bmp
"$rbp" encode pic.bmp pic.rbp
"$rbp" decode pic.rbp pic.png
"$jmv" make movie.jmv --fps 1 pic.png pic.png > /dev/null
head -c 60 movie.jmv > cut.jmv
"$vnscript" asm "$story/BADEND01.bin.vns" script.bin
head -c "$(($(stat -c %s script.bin) - 3))" script.bin > cut.bin
: > empty
echo "just some text, not any format" > text.txt
awk 'BEGIN { srand(3); for (i = 0; i < 4000; i++) printf "%c", int(rand() * 256) }' > noise.dat
"$pac" pack a.pac --method 1 text.txt noise.dat
"$mlz" pack a.mlz text.txt noise.dat
head -c 300 a.pac > cut.pac
head -c 300 a.mlz > cut.mlz
mkdir -p tree640/data && cp a.mlz tree640/data/bg_vga.mlz

# A game of the script and table archives only: complete when nothing is
# asked for, short of the picture archives when pictures are.
mkdir game && : > game/LucentGrove.exe
cp a.pac game/Script.pac && cp a.pac game/Table.pac
mkdir nogame && : > a-file

rows=(
  "1|mlz: missing.mlz: No such file or directory|$mlz list missing.mlz"
  "1|mlz: empty: not an MLZ archive: file of 0 bytes is shorter|$mlz list empty"
  "1|mlz: a.pac: not an MLZ archive: magic is|$mlz list a.pac"
  "1|mlz: cut.mlz: entry 1 (noise.dat):|$mlz list cut.mlz"
  "1|mlz: cut.mlz: entry 1 (noise.dat):|$mlz extract cut.mlz out-mlz"
  "1|mlz: /dev/full/x: Not a directory|$mlz extract a.mlz /dev/full/x"
  "1|mlz: /dev/full: cannot write|$mlz pack /dev/full noise.dat"
  "1|pac: missing.pac: No such file or directory|$pac list missing.pac"
  "1|pac: empty: not a PAC archive: file of 0 bytes is shorter|$pac list empty"
  "1|pac: a.mlz: not a PAC archive: magic is \"RLZ2\", an MLZ archive|$pac list a.mlz"
  "1|pac: cut.pac: not a PAC archive: entry 1: |$pac list cut.pac"
  "1|pac: text.txt: not a PAC archive: directory of|$pac list text.txt"
  "1|pac: /dev/full/x: Not a directory|$pac extract a.pac /dev/full/x"
  "1|pac: /dev/full: cannot write|$pac pack /dev/full --method 0 noise.dat"
  "1|rbp: missing.rbp: No such file or directory|$rbp info missing.rbp"
  "1|rbp: empty: not an RBP picture: file of 0 bytes is shorter|$rbp info empty"
  "1|rbp: a.mlz: not an RBP picture: magic is \"RLZ\"|$rbp info a.mlz"
  "1|rbp: /dev/full: No space left on device|$rbp decode pic.rbp /dev/full"
  "1|jmv: missing.jmv: No such file or directory|$jmv info missing.jmv"
  "1|jmv: empty: not a whole JMV movie: shorter than the 48-byte header|$jmv info empty"
  "1|jmv: text.txt: not a JMV movie: magic is \"just\"|$jmv info text.txt"
  "1|jmv: cut.jmv: not a whole JMV movie:|$jmv info cut.jmv"
  "1|jmv: /dev/full: No space left on device|$jmv make /dev/full --fps 1 pic.png"
  "1|vnscript: missing.bin: No such file or directory|$vnscript dis missing.bin"
  "1|vnscript: empty: not a whole compiled script: file shorter than the 12-byte header|$vnscript dis empty"
  "1|vnscript: cut.bin: not a whole compiled script: code ends 3 bytes into|$vnscript dis cut.bin"
  "1|vnscript: /dev/full: No space left on device|$vnscript asm $story/BADEND01.bin.vns /dev/full"
  "1|samplegame: tree640/data: looks like a 640 × 480 tree|$samplegame --check tree640/data"
  "1|samplegame: missing: No such file or directory|$samplegame --check missing"
  "2|convVarnek: 『LucentGrove』のフォルダを指定して下さい。 (no game folder in the Wine registry; name it with --source)|$conv --output out-a"
  "2|convVarnek: 『LucentGrove』のフォルダを指定して下さい。 (tried nogame: no LucentGrove.exe there|$conv --source nogame --output out-b"
  "2|convVarnek: 『LucentGrove』のフォルダを指定して下さい。 (tried missing: no LucentGrove.exe there|$conv --source missing --output out-c"
  "1|convVarnek: a-file: Not a directory|$conv --source game --output a-file --no-pictures --no-music --no-voices"
  "0||$conv --source game --output out-d --no-pictures --no-music --no-voices"
  "3|convVarnek: BG.pac: not found in game; backgrounds not converted|$conv --source game --output out-e --no-music --no-voices"
)
for row in "${rows[@]}"; do
  IFS='|' read -r expected message command <<< "$row"
  status=0
  # shellcheck disable=SC2086
  $command > out.txt 2> err.txt || status=$?
  first="$(head -n 1 err.txt)"
  if [[ $status -ne $expected || "$first" != "$message"* ]]; then
    echo "$command: status $status (expected $expected), first message: $first"
    echo "  expected it to start with: $message"
    exit 1
  fi
done
# Refused runs leave no output folder behind.
for out in out-a out-b out-c; do [[ ! -e $out ]] || { echo "$out was made by a refused run"; exit 1; }; done

# Archives of the game that are broken in each way: the run goes on, names
# the archive and entry, and ends with status 3.
broken=(
  "Script.pac|empty|convVarnek: Script.pac: shorter than a PAC header; the script not converted"
  "Script.pac|text.txt|convVarnek: Script.pac: directory larger than the file; the script not converted"
  "Table.pac|cut.pac|convVarnek: Table.pac: noise.dat: stored bytes lie outside the file; left out"
)
for row in "${broken[@]}"; do
  IFS='|' read -r archive fixture message <<< "$row"
  rm -rf bad && cp -r game bad && cp "$fixture" "bad/$archive"
  rm -rf out-bad
  status=0
  "$conv" --source bad --output out-bad --no-music --no-voices > /dev/null 2> err.txt || status=$?
  if [[ $status -ne 3 ]] || ! grep -qxF "$message" err.txt; then
    echo "$archive from $fixture: status $status, messages:"; cat err.txt; exit 1
  fi
done

# Without root a folder can be made read-only: the first write fails, with
# one message and status 1, and no archive is left under its own name.
if [[ $(id -u) -ne 0 ]]; then
  mkdir -p ro/data && chmod a-w ro/data
  status=0
  "$conv" --source game --output ro --no-music --no-voices > /dev/null 2> err.txt || status=$?
  [[ $status -eq 1 ]] && grep -qx "convVarnek: ro/data/Script.mlz: Permission denied; conversion stopped" err.txt ||
    { echo "read-only output: status $status"; cat err.txt; exit 1; }
  [[ ! -e ro/data/Script.mlz ]]
fi
echo "bad inputs: ok"
