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
# 0xFF000000 by the blend rules (a uniform layer stretched by two rows keeps its pixels):
#   alpha = intensity of the mask = (red*61 + green*174 + blue*21) >> 8
#   w = ((master + 1) * alpha) >> 8; each channel (F * w + B * (256 - w) + 128) >> 8
#   Sh rgb(32,144,160), mask rgb(160,48,64): alpha (9760 + 8352 + 1344) >> 8 = 76, master 255: w = 76
#      red (32*76 + 128) >> 8 = 10, green (144*76 + 128) >> 8 = 43, blue (160*76 + 128) >> 8 = 48,
#      alpha (76*76 + 255*180 + 128) >> 8 = 202
#   Gs rgb(160,96,112), mask rgb(48,144,96): alpha (2928 + 25056 + 2016) >> 8 = 117, master 200:
#      w = (201*117) >> 8 = 91; red (160*91 + 10*165 + 128) >> 8 = 63, green (96*91 + 43*165 + 128) >> 8
#      = 62, blue (112*91 + 48*165 + 128) >> 8 = 71, alpha (117*91 + 202*165 + 128) >> 8 = 172
#   Fr rgb(224,32,160), mask rgb(80,48,128): alpha (4880 + 8352 + 2688) >> 8 = 62, master 255: w = 62
#      red (224*62 + 63*194 + 128) >> 8 = 102, green (32*62 + 62*194 + 128) >> 8 = 55,
#      blue (160*62 + 71*194 + 128) >> 8 = 93, alpha (62*62 + 172*194 + 128) >> 8 = 145
# The window: #66375D (alpha 145 in the composed buffer). The colours are chosen so that a missing
# layer, two layers swapped, another master alpha (255, 210, 190 for Gs; 200 for Sh or Fr), the other
# weight formula ((alpha + 1) * master) >> 8, a blend without its rounding bias, or a mask read by
# its average instead of its intensity each give another colour.
bmp() { convert -size 64x48 "xc:$1" "${@:3}" -type TrueColor "BMP3:$2"; }
bmp black Fo.bmp -fill white -draw 'point 0,0' -draw 'point 63,0' -draw 'point 0,47' -draw 'point 63,47'
bmp 'rgb(32,144,160)' Sh.bmp
bmp 'rgb(160,48,64)' Sht.bmp
bmp 'rgb(160,96,112)' Gs.bmp
bmp 'rgb(48,144,96)' Gst.bmp
bmp 'rgb(224,32,160)' Fr.bmp
bmp 'rgb(80,48,128)' Frt.bmp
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
