#!/usr/bin/env bash
# Makes Uniform-Blend.plv, a frame package built without any code of this project: ImageMagick
# draws the bitmaps, Info-ZIP encrypts them with the archive password, and the lines below write
# the 54-byte header and shift every archive byte by 77. Run once; the package is kept as it is,
# so that the tests compare our reader and our composition with something they did not make.
#
#   PLV_ARCHIVE_PASSWORD='...' tests/data/frames/make-uniform-blend.sh
#
# The password is the one every frame package uses (24 characters); it is not written here in plain.
set -euo pipefail
password=${PLV_ARCHIVE_PASSWORD:?PLV_ARCHIVE_PASSWORD holds the archive password}
out=$(cd "$(dirname "$0")" && pwd)/Uniform-Blend.plv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 64 x 48, every layer of one colour; the outline's key colour (its top-left pixel, white) cuts
# the four corners. The window shows one colour everywhere, composed over the black background
# 0xFF000000 by the blend rules: each channel (F * w + B * (256 - w) + 128) >> 8 with the weight
# w = ((master + 1) * alpha) >> 8 (a uniform layer stretched by two rows keeps its pixels):
#   Sh rgb(200,100,50), alpha 128, master 255: w = 128
#      red (200*128 + 0 + 128) >> 8 = 100, green 50, blue 25, alpha (128*128 + 255*128 + 128) >> 8 = 192
#   Gs white, alpha 64, master 200: w = (201*64) >> 8 = 50
#      red (255*50 + 100*206 + 128) >> 8 = 130, green (12750 + 50*206 + 128) >> 8 = 90,
#      blue (12750 + 25*206 + 128) >> 8 = 70, alpha (64*50 + 192*206 + 128) >> 8 = 167
#   Fr rgb(0,64,128), alpha 192, master 255: w = 192
#      red (0 + 130*64 + 128) >> 8 = 33, green (64*192 + 90*64 + 128) >> 8 = 71,
#      blue (128*192 + 70*64 + 128) >> 8 = 114, alpha (192*192 + 167*64 + 128) >> 8 = 186
# The window: #214772 (alpha 186 in the composed buffer).
bmp() { convert -size 64x48 "xc:$1" "${@:3}" -type TrueColor "BMP3:$2"; }
bmp black Fo.bmp -fill white -draw 'point 0,0' -draw 'point 63,0' -draw 'point 0,47' -draw 'point 63,47'
bmp 'rgb(200,100,50)' Sh.bmp
bmp 'rgb(128,128,128)' Sht.bmp
bmp white Gs.bmp
bmp 'rgb(64,64,64)' Gst.bmp
bmp 'rgb(0,64,128)' Fr.bmp
bmp 'rgb(192,192,192)' Frt.bmp
zip -q -X -P "$password" archive.zip Fo.bmp Sh.bmp Sht.bmp Gs.bmp Gst.bmp Fr.bmp Frt.bmp

python3 - archive.zip "$out" <<'PY'
import struct, sys
archive = open(sys.argv[1], "rb").read()
header = bytes([44]) + b"{Pale-Lumen-Vista-Data-File-001-005-000-000}"  # offsets 0 to 44
header += struct.pack("<I", 54 + len(archive))                          # offset 45: file size
header += bytes(4)                                                       # offset 49: not read
header += bytes([1])                                                     # offset 53: usable
assert len(header) == 54
open(sys.argv[2], "wb").write(header + bytes((b + 77) % 256 for b in archive))
PY
echo "wrote $out"
