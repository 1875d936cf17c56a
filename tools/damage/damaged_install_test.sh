#!/usr/bin/env bash
# convVarnek on the sample game's PC install damaged in many ways, one row
# of the table per case. Each conversion must end by itself without a
# crash, name every entry or archive it could not convert (the row's
# expected message), write nothing outside its output folder, and leave no
# archive under its own name that does not read whole. A file layer loaded
# with LD_PRELOAD (FaultFiles.c) stands in for a full disk and a read-only
# output folder.
#
# usage: damaged_install_test.sh CONVVARNEK SAMPLEGAME MLZ PAC FAULTLIB [CASE...]
set -euo pipefail
conv="$(realpath "$1")" samplegame="$(realpath "$2")" mlz="$(realpath "$3")" pac="$(realpath "$4")" faultlib="$(realpath "$5")"
shift 5
only=("$@")
w="$(mktemp -d)"
trap 'rm -rf "$w"' EXIT
export HOME="$w/home" WINEPREFIX="$w/no-wine"
mkdir -p "$HOME"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

"$samplegame" "$w/install" > /dev/null

source "$(dirname "${BASH_SOURCE[0]}")/damage_helpers.sh"

# Entry I's directory record in a .pac: name (64), offset, expanded, stored.
record() { echo $((12 + 76 * $2)); }
entry_name() { "$pac" list "$1" 2> /dev/null | sed -n "$(($2 + 2))p" | cut -c35-; }

# Each damage function runs in the case's install folder.
d_none() { :; }
d_bg_cut() { cut_to 50 BG.pac; }
d_stand_offset() { put32 Stand.pac $(($(record Stand.pac 2) + 64)) 4294967040; }
d_visual_count() { put32 Visual.pac 4 2147483647; }
d_face_sizes() { put32 Face.pac $(($(record Face.pac 1) + 68)) 4000000000; }
d_script_flipped() {
  local at
  at=$(get32 Script.pac $(($(record Script.pac 0) + 64)))
  flip Script.pac "$at" "$(size Script.pac)" 37
}
d_stand_tree() { # Huffman: the tree and codes of every entry damaged
  local n i at
  n=$(get32 Stand.pac 4)
  for ((i = 0; i < n; i += 3)); do
    at=$(get32 Stand.pac $(($(record Stand.pac "$i") + 64)))
    flip Stand.pac "$at" $((at + 6)) 1
  done
}
d_thumbnail_pictures() { flip Thumbnail.pac $((12 + 76 * $(get32 Thumbnail.pac 4) + 2)) "$(size Thumbnail.pac)" 211; }
d_table_missing() { rm Table.pac; }
d_archives_missing() { rm Update.pac Thumbnail.pac Face.pac; }
d_voice_header() { # the first voice's bytes, before decoding
  local at
  at=$(get32 Voice.pac $(($(record Voice.pac 0) + 64)))
  flip Voice.pac "$at" $((at + 64)) 1
}
d_voice_cut() { cut_to 30 Voice.pac; }
d_pac_is_folder() { rm System.pac && mkdir System.pac; }
d_output_is_file() { echo "a file" > "$w/box/out"; }

# name | damage | fault (VN_FAULT, under the output folder) | options | message expected on stderr (grep -E)
cases=(
  "clean|d_none|||^$"
  "BG.pac cut to 50 %|d_bg_cut|||left out \\(BG.pac:"
  "Stand.pac entry 3 stored past the end|d_stand_offset|||left out \\(Stand.pac:$(entry_name "$w/install/Stand.pac" 2)\\)"
  "Visual.pac claims 2^31 entries|d_visual_count|||Visual.pac: directory larger than the file"
  "Face.pac entry 2 stored size 4 GB|d_face_sizes|||left out \\(Face.pac:$(entry_name "$w/install/Face.pac" 1)\\)"
  "Script.pac bytes flipped|d_script_flipped|||"
  "Stand.pac Huffman trees flipped|d_stand_tree|||left out \\(Stand.pac:"
  "Thumbnail.pac pictures flipped|d_thumbnail_pictures|||"
  "Table.pac missing|d_table_missing|||Table.pac: not found"
  "Update, Thumbnail and Face missing|d_archives_missing|||Thumbnail.pac: not found.*"
  "first voice's bytes flipped|d_voice_header||voices|left out \\(Voice.pac:$(entry_name "$w/install/Voice.pac" 0)\\)"
  "Voice.pac cut to 30 %|d_voice_cut||voices|left out \\(.*Voice.pac:"
  "System.pac is a folder|d_pac_is_folder|||System.pac: not a file; system pictures not converted"
  "output folder is a file|d_output_is_file|||out: Not a directory"
  "output disk full after 200 kB|d_none|full:200000||No space left on device; conversion stopped"
  "output disk full at once|d_none|full:0||No space left on device; conversion stopped"
  "output folder read-only|d_none|readonly||out: Read-only file system"
)

# Every file and folder of the box outside the output folder.
snapshot() { (cd "$1" && find . -path ./out -prune -o -type d -printf '%p/\n' -o -printf '%p %s %T@\n' | sort); }

failures=0
printf '%-44s %-6s %-5s %s\n' "case" "status" "time" "first message" > "$w/table.txt"
run_case() { # name damage fault options expected
  local name="$1" damage="$2" fault="$3" options="$4" expected="$5"
  local box="$w/box"
  rm -rf "$box" && mkdir -p "$box/cwd"
  cp -r "$w/install" "$box/in"
  (cd "$box/in" && "$damage")
  local env=() args=(--source "$box/in" --output "$box/out" --no-music)
  [[ "$options" == voices ]] || args+=(--no-voices)
  [[ -n "$fault" ]] && env=(env LD_PRELOAD="$faultlib" VN_FAULT="$fault" VN_FAULT_DIR="$box/out")
  local before after status=0 start=$SECONDS
  before="$(snapshot "$box")"
  (cd "$box/cwd" && "${env[@]}" timeout -k 5 300 "$conv" "${args[@]}") > "$w/out.txt" 2> "$w/err.txt" || status=$?
  local took=$((SECONDS - start))
  after="$(snapshot "$box")"
  local problem=""
  ((status == 0 || status == 1 || status == 3)) || problem+=" status $status;"
  grep -qE "runtime error:|Sanitizer" "$w/err.txt" && problem+=" a sanitizer spoke;"
  [[ "$before" == "$after" ]] || problem+=" wrote outside its output folder: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -n 3 | tr '\n' ' ');"
  if [[ "$expected" == '^$' ]]; then
    [[ ! -s "$w/err.txt" ]] || problem+=" unexpected messages;"
  elif [[ -n "$expected" ]] && ! grep -qE -- "$expected" "$w/err.txt"; then
    problem+=" no message like \"$expected\";"
  fi
  local archive
  if [[ -d "$box/out" ]]; then
    while IFS= read -r -d '' archive; do
      "$mlz" list "$archive" > /dev/null 2>&1 || problem+=" ${archive#"$box"/} does not read whole;"
    done < <(find "$box/out" -name '*.mlz' -print0)
  fi
  printf '%-44s %-6s %-5s %s\n' "$name" "$status" "${took}s" "$(head -n 1 "$w/err.txt" | cut -c1-90)" >> "$w/table.txt"
  if [[ -n "$problem" ]]; then
    echo "FAILED: $name:$problem"
    sed -n 1,20p "$w/err.txt"
    failures=$((failures + 1))
  fi
}

for row in "${cases[@]}"; do
  IFS='|' read -r name damage fault options expected <<< "$row"
  if ((${#only[@]} > 0)) && [[ " ${only[*]} " != *" $damage "* ]]; then continue; fi
  run_case "$name" "$damage" "$fault" "$options" "$expected"
done
cat "$w/table.txt"
((failures == 0)) || { echo "$failures damaged-install cases failed"; exit 1; }
echo "damaged installs: ${#cases[@]} cases, each converted to its end, every bad entry named, nothing written outside"
