# The site packer through the app: a picture with a bright column 30 degrees right of its centre and a dark one
# 30 degrees left, packed to open facing the bright one; the script's views given before the site header is
# read, and after; sources up to 16384 x 8192, larger ones and files that are not pictures refused.
source "$(dirname "$0")/lib.sh" "$@"

SITE_TOOL=$BUILD_DIR/tools/tessaric-site
PROBE=$BUILD_DIR/tools/frame-probe
[[ -x "$SITE_TOOL" && -x "$PROBE" ]] || fail "tessaric-site or frame-probe was not built"

# picture W H FILE [BRIGHT_X DARK_X HALF_WIDTH]: a grey PNG, with a white and a black column band when asked,
# written row by row so that the largest sources take no memory here.
picture() {
    python3 - "$@" << 'PY'
import struct, sys, zlib
w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
row = bytearray(b"\x80" * (3 * w))
if len(sys.argv) > 4:
    bright, dark, half = (int(v) for v in sys.argv[4:7])
    row[3 * (bright - half):3 * (bright + half)] = b"\xff" * (6 * half)
    row[3 * (dark - half):3 * (dark + half)] = b"\x00" * (6 * half)
line = b"\x00" + bytes(row)
packer = zlib.compressobj(6)
data = b"".join(packer.compress(line) for _ in range(h)) + packer.flush()
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
}
pack() {  # NAME ARGS...: runs the packer, keeping its output as run does
    local name=$1 rc=0
    shift
    "$SITE_TOOL" pack "$@" > "$WORK/$name.out" 2> "$WORK/$name.err" || rc=$?
    echo "$rc" > "$WORK/$name.rc"
}
frame() {  # DIR N
    printf '%s/frame-%06d.png' "$1" "$2"
}
# shade NAME FRAME X Y: the region's mean grey is bright (above 0xE0), dark (below 0x30) or grey.
shade() {
    local got grey
    got=$("$PROBE" "$2" "$3" "$4" 6 6) || fail "frame-probe $2"
    grey=$((16#${got:2:2}))
    if ((grey > 0xE0)); then echo bright; elif ((grey < 0x30)); then echo dark; else echo grey; fi
}
expect_shade() {  # NAME FRAME X Y SHADE
    local got
    got=$(shade "$@")
    [[ $got == "$5" ]] || fail "$1: $got at $3,$4 of $(basename "$2"), expected $5"
}

# 720 x 360: 2 pixels a degree, the sphere's yaw 30 at column 420 and -30 at column 300, bands 10 degrees wide.
picture 720 360 "$WORK/columns.png" 420 300 10
pack columns --id COLUMNS --out "$WORK/sites" --input "$WORK/columns.png" --segments 24 --tile-pixels 32 \
    --levels 2 --start-view 30,0,60
expect_rc columns 0
SITE=$WORK/sites/360_COLUMNS/

# 320 x 180 at 60 degrees: 277 pixels for a unit of tangent, the bands' edges 24 pixels from their centre.
printf '0 motionlock on\n20 look -30 0\n30 look 30 0\n' > "$WORK/turns.txt"
run turns --headless --size 320x180 --frames 40 --script "$WORK/turns.txt" --dump "$WORK/turns" \
    --param dir="$SITE"
expect_rc turns 0
expect_shade "start view" "$(frame "$WORK/turns" 19)" 157 87 bright
expect_shade "look -30" "$(frame "$WORK/turns" 29)" 157 87 bright
expect_shade "look 30" "$(frame "$WORK/turns" 39)" 157 87 dark

# A view given before the header is read holds over the start view: at 30 degrees the dark band reaches 52
# pixels from the centre, at the start view's 60 only 24.
printf '0 motionlock on\n0 look 30 0\n0 fov 30\n' > "$WORK/early.txt"
run early --headless --size 320x180 --frames 20 --script "$WORK/early.txt" --dump "$WORK/early" \
    --param dir="$SITE"
expect_rc early 0
expect_shade "early look" "$(frame "$WORK/early" 19)" 157 87 dark
expect_shade "early fov" "$(frame "$WORK/early" 19)" 202 87 dark
expect_shade "start fov" "$(frame "$WORK/turns" 39)" 202 87 grey

# The largest source packs; one beyond it, and a file that is not a picture, are refused.
picture 16384 8192 "$WORK/largest.png"
pack largest --id LARGEST --out "$WORK/sites" --input "$WORK/largest.png" --segments 24 --tile-pixels 16 \
    --levels 2
expect_rc largest 0
[[ -s $WORK/sites/360_LARGEST/2000.dat ]] || fail "largest: no level-1 file"
picture 16400 8200 "$WORK/larger.png"
pack larger --id LARGER --out "$WORK/sites" --input "$WORK/larger.png"
expect_rc larger 2
expect_stderr larger "$WORK/larger.png: PNG: picture too large (16400x8200)"
expect_stderr larger "at most 16384x8192"
echo "not a picture" > "$WORK/notes.txt"
pack notes --id NOTES --out "$WORK/sites" --input "$WORK/notes.txt"
expect_rc notes 2
expect_stderr notes "$WORK/notes.txt: not a picture"
[[ ! -e $WORK/sites/360_LARGER && ! -e $WORK/sites/360_NOTES ]] || fail "a refused source left a site folder"
