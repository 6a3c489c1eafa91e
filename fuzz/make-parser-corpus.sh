#!/usr/bin/env bash
# Makes the seed inputs of the catalogue and grammar fuzz targets: message
# catalogues from msgfmt in both byte orders, and the test grammar's table
# file (tests/lua/data/grammar.lua) followed by texts to parse. They are
# committed; run this only to make them anew. The JSON and XML seeds are
# written by hand.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/pl.po" <<'PO'
msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "Hello"
msgstr "Cześć"

msgid "apple"
msgid_plural "apples"
msgstr[0] "jabłko"
msgstr[1] "jabłka"
PO
msgfmt --endianness=little -o "$here/corpus/catalog/little.mo" "$work/pl.po"
msgfmt --endianness=big -o "$here/corpus/catalog/big.mo" "$work/pl.po"

cd "$here/../tests/lua"
luajit - "$here/corpus/grammar" <<'LUA'
local out = ...
local grammar = dofile("data/grammar.lua")
local tables = grammar.build(grammar.sample())
local inputs = {
  statements = "a = b;\n\nc == ;",
  comments = "/* x /* y */ a=b; // c\nd=e;",
  faults = "*/ a=b; # /* open",
}
for name, text in pairs(inputs) do
  local f = assert(io.open(out .. "/" .. name .. ".bin", "wb"))
  f:write(string.char(#tables % 256, math.floor(#tables / 256)), tables, text)
  f:close()
end
LUA
