# The panorama check card: 24 and 48 segments, mono, stereo and anaglyph on the GPU and the display without
# one, each writing its picture and the figures the layout predicts.
source "$(dirname "$0")/lib.sh" "$@"

card=$BUILD_DIR/tools/pano-card
[[ -x "$card" ]] || fail "pano-card was not built"

png_size() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
if data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR":
    print("%dx%d" % struct.unpack(">II", data[16:24]))
PY
}

# card NAME ARGS...: runs the card into $WORK/NAME.png, keeping its output in $WORK/NAME.out.
card() {
    local name=$1
    shift
    "$card" --size 320x200 --out "$WORK/$name.png" "$@" > "$WORK/$name.out" 2> "$WORK/$name.err" ||
        { cat "$WORK/$name.err" >&2; fail "pano-card $name failed"; }
    [[ "$(png_size "$WORK/$name.png")" == 320x200 ]] || fail "pano-card $name: no 320x200 PNG"
    grep -q '^missingTiles: 0$' "$WORK/$name.out" || fail "pano-card $name: the level is not complete"
}

# A complete level draws once per group, and its own atlases are what the layout says.
expect_gpu_figures() {
    local name=$1
    grep -Eq '^draw calls: ([0-9]+) \(one per group: \1\)$' "$WORK/$name.out" ||
        fail "pano-card $name: $(grep '^draw calls' "$WORK/$name.out")"
    grep -Eq '^MB Gpu-3D: [0-9.]+ \(drawn level ([0-9.]+), its layout \1; lower levels [0-9.]+\)$' \
        "$WORK/$name.out" || fail "pano-card $name: $(grep '^MB Gpu-3D' "$WORK/$name.out")"
}

card mono24 --segments 24 --levels 3 --yaw 30 --pitch 10
expect_gpu_figures mono24
grep -q '^atlas: 8 x 8 cells, 4 groups$' "$WORK/mono24.out" || fail "mono24: $(grep '^atlas' "$WORK/mono24.out")"
card stereo48 --segments 48 --levels 4 --tile 16 --stereo --pitch -40
expect_gpu_figures stereo48
grep -q '^atlas: 8 x 8 cells, 13 groups$' "$WORK/stereo48.out" || fail "stereo48: $(grep '^atlas' "$WORK/stereo48.out")"
card anaglyph24 --segments 24 --levels 2 --anaglyph --fov 50
expect_gpu_figures anaglyph24
card flat48 --segments 48 --levels 3 --tile 16 --no-gpu --yaw -100
grep -q '^renderer: display list$' "$WORK/flat48.out" || fail "flat48: not drawn by the display list"
"$card" --segments 24 --levels 2 --anaglyph --no-gpu --out "$WORK/refused.png" > /dev/null 2>&1 &&
    fail "pano-card drew an anaglyph without the GPU"
true
