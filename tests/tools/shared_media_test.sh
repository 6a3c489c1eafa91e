#!/usr/bin/env bash
# The media shared between build folders (tools/mediagen/SharedMedia.cmake),
# with a stand-in generator that notes each run: the first build generates
# and stores, a second build copies without generating, a changed manifest
# or generator source generates again, and what an earlier copy wrote and the
# new one lacks goes while other files stay.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

# The stand-in: writes one image named by the manifest's first line, its
# file list, the audio-length module and the contact sheet.
mkdir -p "$work/sources"
cp "$root"/tools/mediagen/*.h "$work/sources/"
cat >"$work/generator" <<'GEN'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do case $1 in --manifest) m=$2;; --out) o=$2;; --audio-lengths) a=$2;; --contact-sheet) c=$2;; esac; shift 2; done
echo run >>"$(dirname "$0")/runs"
name=$(head -n 1 "$m")
mkdir -p "$o/images" "$(dirname "$a")"
echo "$name" >"$o/images/$name.png"
printf '.mediagen-files\nimages/%s.png\n' "$name" >"$o/.mediagen-files"
echo "-- $name" >"$a"
echo sheet >"$c"
GEN
chmod +x "$work/generator"
echo first >"$work/manifest"

# build FOLDER: the build step of one build folder.
build() {
  cmake -DMEDIAGEN="$work/generator" -DMANIFEST="$work/manifest" -DASSETS_DIR="$work/$1/assets" \
    -DAUDIO_LENGTHS="$work/$1/media/lengths.lua" -DCONTACT_SHEET="$work/$1/sheet.png" \
    -DSOUND_CACHE="$work/$1/sound-cache" -DJOBS=1 -DSOURCES_DIR="$work/sources" \
    -DSHARED_CACHE="$work/shared" -P "$root/tools/mediagen/SharedMedia.cmake" >/dev/null ||
    fail "the build step of $1 failed"
}
runs() { wc -l <"$work/runs" 2>/dev/null || echo 0; }

build game
[ "$(runs)" = 1 ] || fail "the first build generates"
build tests
[ "$(runs)" = 1 ] || fail "a second build folder copies instead of generating"
cmp -s "$work/game/assets/images/first.png" "$work/tests/assets/images/first.png" || fail "the copy holds the image"
[ "$(cat "$work/tests/media/lengths.lua")" = "-- first" ] || fail "the copy holds the audio lengths"
[ -f "$work/tests/sheet.png" ] || fail "the copy holds the contact sheet"

echo mine >"$work/tests/assets/mine.txt"
echo second >"$work/manifest"
build game
[ "$(runs)" = 2 ] || fail "a changed manifest generates again"
build tests
[ "$(runs)" = 2 ] || fail "the changed manifest's media are shared too"
[ ! -e "$work/tests/assets/images/first.png" ] || fail "what the new media lack is removed"
[ -f "$work/tests/assets/images/second.png" ] || fail "the new media are copied"
[ -f "$work/tests/assets/mine.txt" ] || fail "files the generator never wrote stay"

echo "// changed" >>"$work/sources/MediaGenerator.h"
build tests
[ "$(runs)" = 3 ] || fail "a changed generator source generates again"
echo third >"$work/manifest"
build tests
[ "$(find "$work/shared" -mindepth 1 -maxdepth 1 | wc -l)" = 3 ] || fail "only the three entries used last are kept"
build game
[ "$(runs)" = 4 ] || fail "the entry used last is kept"
[ -z "$(find "$work/shared" -name 'partial-*')" ] || fail "no partial entry is left"

[ "$failures" = 0 ] && echo "shared media: all cases passed"
exit "$failures"
