#!/usr/bin/env bash
# Makes the seed inputs of the sound fuzz targets: short tones as Ogg Vorbis
# (oggenc) and as WAV and AIFF of each sample width, plus a chained Ogg whose
# links differ in channels and a WAV cut short. They are committed; run this
# only to make them anew. Needs python3 and vorbis-tools.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
oggs="$here/corpus/ogg" others="$here/corpus/sound"
mkdir -p "$oggs" "$others"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$others" <<'PY'
import math, struct, sys, wave, warnings
warnings.simplefilter("ignore")
import aifc
work, others = sys.argv[1], sys.argv[2]

def tone(frames, channels, rate=8000, freq=440.0, level=0.5):
    return [[level * math.sin(2 * math.pi * freq * (f / rate) * (1 + c)) for c in range(channels)] for f in range(frames)]

def pcm(frames, width):
    out = bytearray()
    for frame in frames:
        for s in frame:
            if width == 1:
                out += struct.pack("<B", int(128 + s * 127))
            else:
                v = int(s * (2 ** (8 * width - 1) - 1))
                out += v.to_bytes(width, "little", signed=True)
    return bytes(out)

def write_wav(path, frames, channels, width, rate=8000):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels); w.setsampwidth(width); w.setframerate(rate)
        w.writeframes(pcm(frames, width))

def write_float_wav(path, frames, channels, rate=8000):
    data = b"".join(struct.pack("<f", s) for frame in frames for s in frame)
    fmt = struct.pack("<HHIIHH", 3, channels, rate, rate * 4 * channels, 4 * channels, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)

for width in (1, 2, 3, 4):
    write_wav(f"{others}/pcm{8 * width}.wav", tone(400, 2), 2, width)
write_float_wav(f"{others}/float.wav", tone(400, 1), 1)
a = aifc.open(f"{others}/pcm16.aiff", "wb")
a.setnchannels(1); a.setsampwidth(2); a.setframerate(8000)
a.writeframes(b"".join(int(s[0] * 32767).to_bytes(2, "big", signed=True) for s in tone(400, 1)))
a.close()
with open(f"{others}/pcm16.wav", "rb") as f:
    whole = f.read()
with open(f"{others}/cut-short.wav", "wb") as f:
    f.write(whole[: len(whole) // 2])

write_wav(f"{work}/mono.wav", tone(2000, 1), 1, 2)
write_wav(f"{work}/stereo.wav", tone(3000, 2, rate=11025), 2, 2, rate=11025)
PY

oggenc -Q -q 0 -o "$oggs/mono.ogg" "$work/mono.wav"
oggenc -Q -q 0 -o "$oggs/stereo.ogg" "$work/stereo.wav"
cat "$oggs/stereo.ogg" "$oggs/mono.ogg" > "$oggs/chained.ogg"
ls -l "$oggs" "$others"
