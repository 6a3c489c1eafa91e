#!/usr/bin/env bash
# Makes the seed inputs of the fuzz targets. They are committed; run this only
# to make them anew (the random bytes and file times differ each time). The
# held-back.* seeds are not made here: they are inputs that once broke the
# inflaters, kept as they are. The media manifest seeds (corpus/manifest) are
# written by hand: the sample manifest and a few faulty ones.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zips="$here/corpus/zip" raws="$here/corpus/inflate"
mkdir -p "$zips" "$raws"

cd "$work"
mkdir -p tree/Data/Levels tree/Scripts
echo "Read me." > tree/Readme.TXT
printf "row of tiles\n%.0s" {1..800} > tree/Data/Levels/Level1.MAP  # 10 KB: read through the window
echo "return 1" > tree/Scripts/Main.lua
head -c 300 /dev/urandom > tree/noise.bin

(cd tree && zip -q -X -0 "$zips/stored.zip" Readme.TXT)
(cd tree && zip -q -X "$zips/deflated.zip" Data/Levels/Level1.MAP)
(cd tree && zip -q -r "$zips/nested.zip" . -x noise.bin && zip -q -0 "$zips/nested.zip" Scripts/Main.lua)
(cd tree && zip -q -r - Scripts Readme.TXT | cat > "$zips/piped.zip")  # with data descriptors
printf 'PK\005\006%018d' 0 | tr 0 '\000' > "$zips/empty.zip"

# Raw deflate is gzip's payload without its 10-byte header and 8-byte trailer.
raw() { gzip -n -9 -c | tail -c +11 | head -c -8; }
raw < /dev/null > "$raws/empty.raw"
echo "The lamp is lit." | raw > "$raws/short.raw"
raw < tree/Data/Levels/Level1.MAP > "$raws/blocks.raw"
raw < tree/noise.bin > "$raws/stored.raw"
cat tree/Readme.TXT tree/noise.bin tree/Data/Levels/Level1.MAP | raw > "$raws/mixed.raw"

# Data buffer conversions: the first byte picks one (0 raw deflate, 1 zlib,
# 2 gzip, 3 zlib or gzip by header, 6 Base64, 7 hexadecimal), then its input.
bufs="$here/corpus/databuffer"
mkdir -p "$bufs"
adler32() {  # zlib's checksum of a file, as four bytes, most significant first
  od -An -tu1 -v "$1" | awk 'BEGIN { a = 1; b = 0 }
    { for (i = 1; i <= NF; i++) { a = (a + $i) % 65521; b = (b + a) % 65521 } }
    END { printf "\\x%02x\\x%02x\\x%02x\\x%02x", int(b / 256), b % 256, int(a / 256), a % 256 }'
}
text=tree/Data/Levels/Level1.MAP
{ printf '\000'; raw < "$text"; } > "$bufs/raw.bin"
{ printf '\001\170\332'; raw < "$text"; printf "$(adler32 "$text")"; } > "$bufs/zlib.bin"
{ printf '\002'; gzip -n -c tree/Readme.TXT; gzip -n -c tree/Scripts/Main.lua; } > "$bufs/gzip-members.bin"
{ printf '\003'; gzip -n -c tree/noise.bin; } > "$bufs/gzip-noise.bin"
{ printf '\000'; cat "$zips/stored.zip"; } > "$bufs/archive.bin"
{ printf '\006'; base64 -w0 tree/noise.bin; } > "$bufs/base64.bin"
{ printf '\006'; printf 'TWlzdHZhbGU='; } > "$bufs/base64-padded.bin"
{ printf '\007'; od -An -tx1 -v tree/Readme.TXT | tr -d ' \n'; printf 'AbCd'; } > "$bufs/hex.bin"

# Image files, written by libpng and libjpeg through the tests' fixture code.
mkdir -p "$here/corpus/png" "$here/corpus/jpeg"
g++ -std=c++17 -O1 -I"$here/.." "$here/ImageSeeds.cpp" -o "$work/image-seeds" -lpng -ljpeg -lz
"$work/image-seeds" "$here/corpus/png" "$here/corpus/jpeg"

# PowerVR texture data: version 2 headers (52 bytes, little-endian: height at
# 4, width at 8, data length at 20, "PVR!" at 44), sound and hostile.
pvrs="$here/corpus/pvr"
mkdir -p "$pvrs"
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
pvr_header() {  # height width data-length
  le32 52; le32 "$1"; le32 "$2"; le32 0; le32 0x8018; le32 "$3"; le32 4; le32 0; le32 0; le32 0; le32 0
  printf 'PVR!'; le32 1
}
{ pvr_header 8 8 32; head -c 32 /dev/urandom; } > "$pvrs/pvrtc-8x8.pvr"
{ pvr_header 16 32 64; head -c 20 /dev/urandom; } > "$pvrs/cut-short.pvr"
{ pvr_header 4 4 8; head -c 8 /dev/urandom; printf 'trailing bytes'; } > "$pvrs/trailing.pvr"
pvr_header 4294967295 4294967295 0 > "$pvrs/huge-sides.pvr"
{ pvr_header 1 1 4294967295; printf 'data'; } > "$pvrs/length-overflows.pvr"
{ pvr_header 2 2 1073741824; printf 'data'; } > "$pvrs/beyond-limit.pvr"
pvr_header 2 2 0 | head -c 51 > "$pvrs/header-short.pvr"
