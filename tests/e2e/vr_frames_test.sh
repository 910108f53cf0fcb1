# The VR frame end to end: the check card in both layouts, and a headless VR run of a demo site whose script
# turns the head.
source "$(dirname "$0")/lib.sh" "$@"

probe=$BUILD_DIR/tools/png-probe
[[ -x "$probe" ]] || fail "png-probe was not built"

# pixel PNG X Y: "R G B" of one pixel.
pixel() {
    "$probe" "$@" || fail "png-probe $*"
}

expect_dark() {  # PNG X Y WHAT
    local rgb
    rgb=$(pixel "$1" "$2" "$3")
    read -r r g b <<< "$rgb"
    (( r < 24 && g < 24 && b < 24 )) || fail "$4: ($2, $3) is $rgb, expected black"
}

expect_lit() {  # PNG X Y WHAT
    local rgb
    rgb=$(pixel "$1" "$2" "$3")
    read -r r g b <<< "$rgb"
    (( r + g + b > 60 )) || fail "$4: ($2, $3) is $rgb, expected the pattern"
}

card=$BUILD_DIR/tools/vr-card
[[ -x "$card" ]] || fail "vr-card was not built"
"$card" --viewer cardboard2 --size 1920x1080 --dpi 400 --out "$WORK/landscape.png" > "$WORK/landscape.out" ||
    fail "vr-card landscape failed"
grep -q '^screen: 1920x1080 at 400 dpi, unrotated, mono$' "$WORK/landscape.out" || fail "vr-card: no screen line"
grep -Eq '^draw calls: [1-9][0-9]*$' "$WORK/landscape.out" || fail "vr-card: no draw calls"
grep -q '^eye textures: 1 of 1079x1079, 4656964 bytes$' "$WORK/landscape.out" || fail "vr-card: eye texture line"
grep -Eq '^mesh: 32 cells per side, [1-9][0-9]* vertices$' "$WORK/landscape.out" || fail "vr-card: no mesh line"
grep -Eq '^indices: left inner [1-9][0-9]*, ' "$WORK/landscape.out" || fail "vr-card: no index line"
grep -q '^ring: 600 vertices$' "$WORK/landscape.out" || fail "vr-card: no ring line"
# Both lenses show the pattern, the corners lie outside the lens edge, the divider's triangle stands on top.
expect_lit "$WORK/landscape.png" 472 540 "landscape left lens"
expect_lit "$WORK/landscape.png" 1448 540 "landscape right lens"
expect_dark "$WORK/landscape.png" 40 40 "landscape corner"
expect_dark "$WORK/landscape.png" 1880 1040 "landscape corner"
rgb=$(pixel "$WORK/landscape.png" 960 10)
[[ "$rgb" == "128 128 128" ]] || fail "landscape divider: $rgb"

"$card" --viewer cardboard2 --size 1920x1080 --dpi 400 --rotated --stereo --out "$WORK/portrait.png" \
    > "$WORK/portrait.out" || fail "vr-card portrait failed"
grep -q '^screen: 1080x1920 at 400 dpi, rotated, stereo$' "$WORK/portrait.out" || fail "vr-card: rotated line"
grep -q '^eye textures: 2 of ' "$WORK/portrait.out" || fail "vr-card: stereo eye textures"
expect_lit "$WORK/portrait.png" 540 472 "portrait upper lens"
expect_lit "$WORK/portrait.png" 540 1448 "portrait lower lens"
rgb=$(pixel "$WORK/portrait.png" 1070 960)
[[ "$rgb" == "128 128 128" ]] || fail "portrait divider: $rgb"

# A demo site in VR from the start, the head turned by the script's extension answers.
cat > "$WORK/turn.script" <<'SCRIPT'
init euler 0 0 0
10 euler 30 0 0
20 euler 60 -20 0
SCRIPT
run vr --headless --vr --viewer cardboard2 --dpi 400 --size 1920x1080 --frames 30 \
    --param dir=demo/360_DEMO_MONO/ --script "$WORK/turn.script" --dump "$WORK/vr" --log
expect_rc vr 0
expect_summary vr 'frames=30 draws=30 .*size=1920x1080'
[[ $(ls "$WORK/vr" | wc -l) == 30 ]] || fail "vr: not every frame was dumped"
for frame in 000005 000025; do
    rgb=$(pixel "$WORK/vr/frame-$frame.png" 960 10)
    [[ "$rgb" == "128 128 128" ]] || fail "vr frame $frame: no divider ($rgb)"
    expect_dark "$WORK/vr/frame-$frame.png" 40 40 "vr frame $frame corner"
done
if grep -q "Empty lens mesh" "$WORK/vr.err"; then fail "vr: the lens mesh was empty"; fi

run unknown --headless --vr --viewer VIEWER_NONSENSE --size 640x360 --frames 2 --log
expect_rc unknown 0
expect_stderr unknown "Unknown viewer id"
