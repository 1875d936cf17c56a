#!/usr/bin/env bash
# The headless player on the sample game's data tree damaged in many ways,
# one row of the table per case. Each case plays the story for 900 frames
# (quick saves, the first choice and its automatic save on the way) and
# must end by itself, without a crash, without writing anywhere but its
# save folder and varnek.cfg, and leave every save file either as it was
# or whole. A file layer loaded with LD_PRELOAD (FaultFiles.c) stands in
# for a read-only save folder, a full disk and failing syncs.
#
# usage: damaged_player_test.sh PLAYER VNSAVE FAULTLIB SAMPLE_DATA [CASE...]
# SAMPLE_DATA: the converted sample game, holding data/.
set -euo pipefail
player="$(realpath "$1")" vnsave="$(realpath "$2")" faultlib="$(realpath "$3")" sample="$(realpath "$4")"
shift 4
only=("$@")
w="$(mktemp -d)"
trap 'rm -rf "$w"' EXIT
export HOME="$w/home"
mkdir -p "$HOME"
# Sanitizer builds: the fault layer comes before their runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# --- damage helpers -----------------------------------------------------

source "$(dirname "${BASH_SOURCE[0]}")/damage_helpers.sh"

# Where an .mlz file's data area starts: after the header and directory.
mlz_data() { echo $((16 + 84 * $(get32 "$1" 4))); }

# --- the cases ----------------------------------------------------------
# Each damage function runs in the case's root (data/ below it).

d_none() { :; }
d_script_cut() { cut_to 60 data/Script.mlz; }
d_script_directory() { flip data/Script.mlz 16 "$(mlz_data data/Script.mlz)" 7; }
d_script_code() { local s; s=$(mlz_data data/Script.mlz); flip data/Script.mlz $((s + 40)) $((s + 4000)) 53; }
d_system_cut() { cut_to 50 data/System.mlz; }
d_bg_pictures() { local s; s=$(mlz_data data/bg.mlz); flip data/bg.mlz $((s + 60)) "$(size data/bg.mlz)" 301; }
d_stand_count() { put32 data/Stand.mlz 4 2147483647; }
d_stand_sizes() { put32 data/Stand.mlz $((16 + 64)) 4294967295; put32 data/Stand.mlz $((16 + 68)) 4000000000; }
d_face_missing() { rm data/Face.mlz; }
d_table_missing() { rm data/Table.mlz; }
d_table_flipped() { local s; s=$(mlz_data data/Table.mlz); flip data/Table.mlz "$s" "$(size data/Table.mlz)" 5; }
d_voice_mp3() { local s; s=$(mlz_data data/voice.mlz); flip data/voice.mlz $((s + 100)) "$(size data/voice.mlz)" 97; }
d_voice_cut() { cut_to 40 data/voice.mlz; }
d_visual_folder() { rm data/Visual.mlz data/bg.mlz && mkdir data/Visual.mlz data/bg.mlz; }
d_data_missing() { rm -rf data; }
d_data_empty() { rm -rf data && mkdir data; }
d_movie_cut() { cut_to 30 data/jmv/Opening.jmv; }
d_movie_flipped() { flip data/jmv/Opening.jmv 48 "$(size data/jmv/Opening.jmv)" 1013; }
d_save_is_file() { echo "not a folder" > data/save; }
d_slots_damaged() {
  cp -r "$w/previous" data/save
  cut_to 70 data/save/save001.dat
  flip data/save/save000.dat 4 400 3
}
d_previous_saves() { cp -r "$w/previous" data/save; }
d_config_garbage() { head -c 3000 /dev/urandom > varnek.cfg; }

# name | damage | fault (VN_FAULT@folder, the folder relative to the root) | config
cases=(
  "clean|d_none||save"
  "script archive cut to 60 %|d_script_cut||save"
  "script directory bytes flipped|d_script_directory||save"
  "script code bytes flipped|d_script_code||save"
  "system pictures cut to 50 %|d_system_cut||save"
  "background pictures bytes flipped|d_bg_pictures||save"
  "stand archive claims 2^31 entries|d_stand_count||save"
  "stand entry sizes of 4 GB|d_stand_sizes||save"
  "face archive missing|d_face_missing||save"
  "table archive missing|d_table_missing||save"
  "table bytes flipped|d_table_flipped||save"
  "voice MP3 bytes flipped|d_voice_mp3||save"
  "voice archive cut to 40 %|d_voice_cut||save"
  "visual and background archives are folders|d_visual_folder||save"
  "data folder missing|d_data_missing||save"
  "data folder empty|d_data_empty||save"
  "opening movie cut to 30 % (played first)|d_movie_cut||movie"
  "opening movie bytes flipped (played first)|d_movie_flipped||movie"
  "save folder is a file|d_save_is_file||save"
  "slot 1 cut short, system data flipped, slot 1 loaded|d_slots_damaged||load"
  "save folder read-only|d_previous_saves|readonly@data/save|save"
  "disk full after 3000 bytes|d_previous_saves|full:3000@.|save"
  "disk full at once|d_previous_saves|full:0@.|save"
  "syncs fail|d_previous_saves|sync@.|save"
  "varnek.cfg of random bytes|d_config_garbage||save"
)

# Key C every 24 frames reveals and acknowledges; RETURN is the centre key
# (quick save with KEY_CEN_CTRL 4, quick load with 5), pressed while a
# message waits; the first choice opens at frame 756 and takes its last row.
events="$w/events.txt"
{
  for ((f = 10; f <= 754; f += 24)); do echo "$f key C"; done
  echo "120 key RETURN"
  echo "380 key RETURN"
  echo "548 key RETURN"
  echo "762 key UP"
  echo "768 key C"
  for ((f = 800; f <= 880; f += 24)); do echo "$f key C"; done
} > "$events"

config() { # save | load | movie
  local key=4
  [[ "$1" == load ]] && key=5
  printf '[SYSTEM_CONFIG]\r\nKEY_CEN_CTRL=%s\r\n[KEY_CONFIG]\r\nKEY_START=0D\r\n' "$key"
}

# Every file under the sandbox with size and time, and every folder, less
# what the player may write: its save folder (made when missing, with the
# data folder above it) and varnek.cfg.
snapshot() { # sandbox
  (cd "$1" && find . -path ./root/data/save -prune -o -path './root/varnek.cfg*' -prune -o \
    -path ./root/data -o -type d -printf '%p/\n' -o -printf '%p %y %s %T@\n' | sort)
}

# Files of the save folder that are neither as the case left them nor whole.
torn_saves() { # root planted-list
  local f bad=""
  [[ -d "$1/data/save" ]] || return 0
  for f in "$1"/data/save/save*.dat; do
    [[ -e "$f" ]] || continue
    if grep -qxF "$(basename "$f") $(sha1sum < "$f" | cut -c1-40)" "$2"; then continue; fi
    "$vnsave" dump "$f" > /dev/null 2>&1 || bad+=" $(basename "$f")"
  done
  echo "$bad"
}

failures=0
printf '%-52s %-7s %-6s %s\n' "case" "status" "time" "saves afterwards" > "$w/table.txt"
run_case() { # name damage fault config
  local name="$1" damage="$2" fault="$3" cfg="$4"
  local box="$w/box" root="$w/box/root"
  rm -rf "$box" && mkdir -p "$root" "$box/cwd"
  cp -r "$sample/data" "$root/data"
  rm -rf "$root/data/save"
  config "$cfg" > "$root/varnek.cfg"
  (cd "$root" && "$damage")
  # What the case planted in the save folder may stay as it is.
  : > "$w/planted"
  if [[ -d "$root/data/save" ]]; then
    for f in "$root"/data/save/save*.dat; do
      [[ -e "$f" ]] && echo "$(basename "$f") $(sha1sum < "$f" | cut -c1-40)" >> "$w/planted"
    done
  fi
  local before after env=() args=(--headless --root "$root" --events "$events" --frames 900)
  before="$(snapshot "$box")"
  if [[ -n "$fault" ]]; then
    local kind="${fault%@*}" dir="${fault#*@}"
    env=(env LD_PRELOAD="$faultlib" VN_FAULT="$kind" VN_FAULT_DIR="$(cd "$root" && realpath -m "$dir")")
  fi
  if [[ "$cfg" == movie ]]; then args+=(--movie Opening); else args+=(--start-script "共通01.bin"); fi
  local status=0 start=$SECONDS
  (cd "$box/cwd" && "${env[@]}" timeout -k 5 120 "$player" "${args[@]}") > "$w/out.txt" 2> "$w/err.txt" ||
    status=$?
  local took=$((SECONDS - start))
  after="$(snapshot "$box")"
  local saves="none"
  [[ -d "$root/data/save" ]] && saves="$(cd "$root/data/save" && ls | tr '\n' ' ')"
  local problem=""
  ((status >= 124)) && problem+=" crashed or hung (status $status);"
  grep -qE "runtime error:|Sanitizer" "$w/err.txt" && problem+=" a sanitizer spoke;"
  [[ "$before" == "$after" ]] || problem+=" wrote outside its save folder: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -n 3 | tr '\n' ' ');"
  local torn
  torn="$(torn_saves "$root" "$w/planted")"
  [[ -z "$torn" ]] || problem+=" torn saves:$torn;"
  printf '%-52s %-7s %-6s %s\n' "$name" "$status" "${took}s" "${saves:-none}" >> "$w/table.txt"
  if [[ -n "$problem" ]]; then
    echo "FAILED: $name:$problem"
    sed -n 1,20p "$w/err.txt"
    failures=$((failures + 1))
  fi
  if [[ "$name" == clean ]]; then
    # The clean run's saves are the earlier saves of the fault cases.
    [[ -e "$root/data/save/save001.dat" && -e "$root/data/save/save000.dat" ]] ||
      { echo "FAILED: the clean run saved nothing"; failures=$((failures + 1)); }
    rm -rf "$w/previous" && cp -r "$root/data/save" "$w/previous"
  fi
}

for row in "${cases[@]}"; do
  IFS='|' read -r name damage fault cfg <<< "$row"
  if ((${#only[@]} > 0)) && [[ "$name" != clean ]] && [[ " ${only[*]} " != *" $damage "* ]]; then continue; fi
  run_case "$name" "$damage" "$fault" "$cfg"
done
cat "$w/table.txt"
((failures == 0)) || { echo "$failures damaged-data cases failed"; exit 1; }
echo "damaged data trees: ${#cases[@]} cases, none crashed, hung, wrote outside its root or tore a save"
