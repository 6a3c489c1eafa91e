#!/usr/bin/env bash
# Makes the seed inputs of fuzz_grid: two bytes of tile count (little-endian),
# then saved tile text (Base64 of raw deflate data, level 9). They are
# committed; run this only to make them anew. Needs python3.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/corpus/grid"
mkdir -p "$out"
python3 - "$out" <<'PY'
import base64, os, random, struct, sys, zlib

out = sys.argv[1]
random.seed(11)

def saved(tiles):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 7)
    raw = struct.pack("<%dI" % len(tiles), *tiles)
    return base64.b64encode(packer.compress(raw) + packer.flush())

def seed(name, count, text):
    with open(os.path.join(out, name), "wb") as f:
        f.write(struct.pack("<H", count) + text)

seed("pair", 2, saved([1, 2]))
seed("one-tile", 1, saved([0x9E3779B9]))
seed("random", 300, saved([random.getrandbits(32) for _ in range(300)]))
seed("repeating", 4096, saved([0x4000000C] * 4095 + [3]))
seed("flags", 12, saved([i | (i % 4) << 29 for i in range(12)]))
seed("longer-than-grid", 3, saved(list(range(40))))
seed("shorter-than-grid", 50, saved([7, 8, 9]))
seed("empty-grid", 0, saved([]))
seed("cut-off", 300, saved([random.getrandbits(32) for _ in range(300)])[:40])
seed("not-base64", 4, b"#not base64!")
PY
