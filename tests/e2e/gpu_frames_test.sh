# The GPU in headless runs: frame dumps, the rebuild after a lost context, the check card, and one window run.
source "$(dirname "$0")/lib.sh" "$@"

# png_size FILE: "WxH" from the PNG header, or nothing when the file is not a PNG.
png_size() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
if data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR":
    print("%dx%d" % struct.unpack(">II", data[16:24]))
PY
}

expect_frames() {  # DIR SIZE FRAME...: exactly these frames, each a PNG of SIZE
    local dir=$1 size=$2
    shift 2
    local expected=()
    for frame in "$@"; do expected+=("$(printf 'frame-%06d.png' "$frame")"); done
    local got
    got=$(cd "$dir" && ls | tr '\n' ' ')
    [[ "$got" == "${expected[*]} " ]] || fail "$dir holds \"$got\", expected \"${expected[*]} \""
    for name in "${expected[@]}"; do
        [[ "$(png_size "$dir/$name")" == "$size" ]] || fail "$dir/$name is not a $size PNG"
    done
}

run dumps --headless --size 640x360 --frames 3 --dump "$WORK/dumps" --log
expect_rc dumps 0
expect_frames "$WORK/dumps" 640x360 0 1 2
expect_stderr dumps "GPU context ready; baseline profile"

# Losing the context at frame 2 skips that frame's present; the context is rebuilt for frame 3.
printf '2 lose-context\n' > "$WORK/lose.script"
run lose --headless --size 320x200 --frames 6 --script "$WORK/lose.script" --dump "$WORK/lose" --log
expect_rc lose 0
expect_frames "$WORK/lose" 320x200 0 1 3 4 5
[[ $(grep -c "GPU context ready" "$WORK/lose.err") == 2 ]] || fail "lose: the context was not built twice"

run nogpu --headless --size 320x200 --frames 2 --no-gpu --log
expect_rc nogpu 0
if grep -q "GPU context ready" "$WORK/nogpu.err"; then fail "nogpu: a GPU context was made"; fi

card=$BUILD_DIR/tools/render-card
[[ -x "$card" ]] || fail "render-card was not built"
"$card" --size 480x320 --out "$WORK/card.png" > "$WORK/card.out" 2> "$WORK/card.err" || fail "render-card failed"
grep -q '^profile: baseline$' "$WORK/card.out" || fail "render-card: no profile line"
grep -q '^maxTextureSize: 2048$' "$WORK/card.out" || fail "render-card: no maxTextureSize line"
grep -Eq '^draw calls: [1-9][0-9]*$' "$WORK/card.out" || fail "render-card: no draw calls"
grep -Eq '^MB Gpu-2D: [0-9]+\.[0-9]{2}$' "$WORK/card.out" || fail "render-card: no MB Gpu-2D line"
[[ "$(png_size "$WORK/card.png")" == 480x320 ]] || fail "render-card: no 480x320 PNG"
"$card" --size 480x320 --out "$WORK/capped.png" --max-texture 1024 > "$WORK/capped.out" 2>&1 || fail "capped card"
grep -q '^profile: constrained$' "$WORK/capped.out" || fail "render-card: the cap did not walk the chain"

# A window with an ES 3.0 context; the back buffer is read before the swap.
command -v xvfb-run > /dev/null || fail "xvfb-run is missing (package xvfb)"
xvfb-run -a "$card" --window --size 320x240 --out "$WORK/window.png" > "$WORK/window.out" 2>&1 ||
    { cat "$WORK/window.out" >&2; fail "render-card --window failed"; }
[[ "$(png_size "$WORK/window.png")" == 320x240 ]] || fail "render-card --window: no 320x240 PNG"
