#!/usr/bin/env bash
# Pinned outputs: the sample game's install (one hash per file) or a tree
# converted from it (one hash per file and per .mlz entry, named
# "data/bg.mlz:bg01a.rbp"), in sha256sum format. "check" compares with the
# committed list and names every entry that differs; "update" rewrites it.
#
# usage: pinned.sh check|update install|data-320x240|data-640x480 PIN_DIR WORK
#          SAMPLEGAME [CONVVARNEK MLZ [WORKERS]]
# WORKERS is passed to the converter as --jobs (default: one per processor);
# the tree must not depend on it.
set -euo pipefail
mode="$1"
what="$2"
pins="$3"
work="$4"
samplegame="$5"
convert="${6:-}"
mlz="${7:-}"
workers="${8:-0}"

fail() { echo "pinned.sh: $*" >&2; exit 1; }

# "HASH  NAME" lines for the files named on standard input, relative to the
# current folder, with PREFIX ($1) put before each name; sha256sum escapes a
# name with a backslash or a line break, which could not be read back.
hash_names() {
  xargs -r -d '\n' sha256sum -- | awk -v prefix="$1" '
    /^\\/ { print "pinned.sh: cannot pin the name " substr($0, 67) > "/dev/stderr"; exit 1 }
    { print substr($0, 1, 66) prefix substr($0, 67) }'
}

# Every file under $1 in byte order of its path, then the entries of each
# .mlz archive in directory order (records without a name have no bytes of
# their own; the archive's line covers them).
hash_tree() {
  local root="$1" file names dup
  find "$root" -type f -printf '%P\n' | LC_ALL=C sort > "$work/files"
  (cd "$root" && hash_names "") < "$work/files"
  { grep '\.mlz$' "$work/files" || true; } | while IFS= read -r file; do
    names="$("$mlz" list --tsv "$root/$file" | cut -f2 | sed '/^$/d')"
    dup="$(LC_ALL=C sort <<< "$names" | uniq -d)"
    [[ -z "$dup" ]] || fail "$file: entry name twice, cannot pin by name: $dup"
    rm -rf "$work/entries"
    "$mlz" extract "$root/$file" "$work/entries" || fail "$file: cannot extract"
    [[ -z "$names" ]] || (cd "$work/entries" && hash_names "$file:") <<< "$names"
  done
}

case "$what" in
  install) screen="" ;;
  data-320x240) screen=320x240 ;;
  data-640x480) screen=640x480 ;;
  *) fail "unknown pin set: $what" ;;
esac
[[ "$mode" == check || "$mode" == update ]] || fail "mode is check or update, not $mode"
[[ -z "$screen" || -n "$mlz" ]] || fail "a data pin set needs convVarnek and mlz"

rm -rf "$work"
mkdir -p "$work"
"$samplegame" "$work/install" > /dev/null
tree="$work/install"
if [[ -n "$screen" ]]; then
  "$convert" --source "$work/install" --output "$work/play" --screen "$screen" --jobs "$workers" > /dev/null
  tree="$work/play"
fi
hash_tree "$tree" > "$work/actual.sha256"

pinned="$pins/$what.sha256"
if [[ "$mode" == update ]]; then
  mkdir -p "$pins"
  cp "$work/actual.sha256" "$pinned"
  echo "$pinned: $(wc -l < "$pinned") hashes"
  rm -rf "$work"
  exit 0
fi

[[ -f "$pinned" ]] || fail "$pinned is missing (./dev pin writes it)"
if ! cmp -s "$pinned" "$work/actual.sha256"; then
  echo "$what differs from $pinned:"
  awk 'NR == FNR { pin[substr($0, 67)] = substr($0, 1, 64); next }
       { name = substr($0, 67)
         if (!(name in pin)) print "  new:     " name
         else if (pin[name] != substr($0, 1, 64)) print "  changed: " name
         delete pin[name] }
       END { for (name in pin) print "  missing: " name }' "$pinned" "$work/actual.sha256"
  diff -u --label pinned --label actual "$pinned" "$work/actual.sha256" || true
  echo "(./dev pin regenerates the pinned lists when a change is meant)"
  exit 1
fi
rm -rf "$work"
