#!/bin/sh
# Makes besedka.ico, the Windows programs' icon, from the desktop icon (SVG):
# one PNG image for each size Windows shows, in one .ico file. Run it after
# changing the SVG, and commit the result: the build itself needs no image tools.
# Needs rsvg-convert (Debian package librsvg2-bin) and python3.
set -eu
here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
svg=$here/../io.github.besedka.Besedka.svg
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
sizes="16 20 24 32 40 48 64 256"
for size in $sizes; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/$size.png"
done
python3 - "$here/besedka.ico" "$work" $sizes <<'PY'
import struct, sys
out, folder, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
images = [open(f"{folder}/{s}.png", "rb").read() for s in sizes]
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, data in zip(sizes, images):
    # A width or height of 256 is written as 0.
    entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(out, "wb") as f:
    f.write(header + entries + b"".join(images))
PY
