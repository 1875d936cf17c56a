#!/usr/bin/env bash
# Every program's command line: --help exits 0 with one line for each option
# and command, --version prints "<program> 1.0", and a usage error exits 2
# with exactly one line on standard error.
set -euo pipefail
declare -A bin=([convVarnek]="$1" [mlz]="$2" [rbp]="$3" [pac]="$4" [samplegame]="$5" [vnscript]="$6" [jmv]="$7" [vnsave]="$8")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# program, then what its help must list, each at the start of a line followed by a description
help_rows=(
  "convVarnek -h,--help --version --source --output --screen --quality --music-bitrate --music-rate
   --music-stereo --voice-bitrate --voice-rate --no-pictures --no-music --no-voices --play --dialog-snapshot
   --dialog-convert"
  "mlz -h,--help --version list extract cat pack --tsv --store"
  "rbp -h,--help --version info decode encode SOURCE IN --tint --quality --placement --source --mask --keep-jpeg"
  "pac -h,--help --version list extract pack --method"
  "samplegame -h,--help --version OUTDIR --story --loose --summary --check --vga --no-sounds --no-voices
   --contact-sheet --contact-sheet-vga --shot-sheet --sheet-title"
  "vnscript -h,--help --version asm dis ops"
  "jmv -h,--help --version make info --fps --quality"
  "vnsave -h,--help --version dump picture"
)
for row in "${help_rows[@]}"; do
  read -ra words <<< "$(echo $row)"
  program="${words[0]}"
  "${bin[$program]}" --help > "$work/help"
  for word in "${words[@]:1}"; do
    if ! grep -qE -- "^ +$word( [^ ]+)* {2,}[^ ]" "$work/help"; then
      echo "$program --help: no line for $word"; cat "$work/help"; exit 1
    fi
  done
  [[ "$("${bin[$program]}" --version)" == "$program 1.0" ]] || { echo "$program --version"; exit 1; }
done

# convVarnek's help says where the tree goes, what system voices follow and
# what each exit status means.
"${bin[convVarnek]}" --help > "$work/help"
for words in "goes into the folder the players use" "System voices follow the music settings" "Exit status: 0" \
             "3 finished with archives or"; do
  grep -q "$words" "$work/help" || { echo "convVarnek --help does not say: $words"; exit 1; }
done

# program and arguments that must be refused as a usage error
usage_errors=(
  "convVarnek --frobnicate" "convVarnek --screen 800x600" "convVarnek --quality" "convVarnek extra"
  "convVarnek --dialog-snapshot a.png --no-music" "convVarnek --dialog-convert game"
  "convVarnek --dialog-snapshot a.png --dialog-convert game --no-music"
  "mlz" "mlz bogus" "mlz list" "mlz list --store a.mlz" "mlz extract a.mlz"
  "rbp decode a b --tint 0x1000000" "rbp encode a b --placement 3" "rbp encode a b --quality 4" "rbp info a b"
  "pac pack out.pac" "pac pack out.pac --method 3" "pac list"
  "samplegame" "samplegame --check" "samplegame --vga out" "samplegame --contact-sheet a" "samplegame --shot-sheet out.png" "samplegame --summary out"
  "vnscript" "vnscript asm a.vns" "vnscript dis" "jmv make out.jmv a.png" "jmv make out.jmv --fps 61 a.png" "jmv info"
  "vnsave" "vnsave dump" "vnsave picture a.dat" "vnsave dump a b"
)
for row in "${usage_errors[@]}"; do
  read -ra words <<< "$row"
  status=0
  "${bin[${words[0]}]}" "${words[@]:1}" > "$work/out" 2> "$work/err" || status=$?
  lines="$(wc -l < "$work/err")"
  if [[ $status -ne 2 || $lines -ne 1 || -s "$work/out" ]]; then
    echo "$row: status $status, $lines lines on standard error"; cat "$work/err"; exit 1
  fi
  grep -q "^${words[0]}: .*; see ${words[0]} --help$" "$work/err" || { echo "$row:"; cat "$work/err"; exit 1; }
done
echo "command lines: ok"
