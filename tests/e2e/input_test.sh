# Input end to end: a two-finger spread zooms in about the fingers' midpoint; a mouse drag keeps the picture
# under the pointer; wheel notches zoom in about the view's centre; in VR with head control two Back
# key-ups less than 500 ms apart at the menu's top level write the settings and end the run, one does not; a
# script using every input command runs to its end.
source "$(dirname "$0")/lib.sh" "$@"

PROBE=$BUILD_DIR/tools/frame-probe
[[ -x "$PROBE" ]] || fail "frame-probe was not built"
sector() {  # FRAME X Y: the pattern's sector under a small region
    local got
    got=$("$PROBE" "$1" "$2" "$3" 6 6) || fail "frame-probe $*"
    awk '{print $3}' <<< "$got"
}
frame() {  # DIR N
    printf '%s/frame-%06d.png' "$1" "$2"
}

# The mono demo at 72 degrees shows the 15-degree column from 30 to 45 between x 200 and 320 (sector 14), its
# neighbours beside it. Spread twice as wide around x 260, the column stays under the fingers and widens past
# x 170 and 350.
run pinch --headless --size 640x360 --frames 34 --script "$FIXTURES/pinch.txt" --dump "$WORK/pinch" \
    --param dir=demo/360_DEMO_MONO/
expect_rc pinch 0
before=$(frame "$WORK/pinch" 19)
after=$(frame "$WORK/pinch" 33)
for x in 170 260 350; do
    expected=$((x == 170 ? 13 : x == 260 ? 14 : 15))
    [[ $(sector "$before" "$x" 330) == "$expected" ]] || fail "pinch: before, sector at $x is not $expected"
    [[ $(sector "$after" "$x" 330) == 14 ]] || fail "pinch: after, the column under the fingers does not reach $x"
done

# The drag grabs the column at x 260 and brings it under the pointer at x 360.
run drag --headless --size 640x360 --frames 26 --script "$FIXTURES/drag.txt" --dump "$WORK/drag" \
    --param dir=demo/360_DEMO_MONO/
expect_rc drag 0
[[ $(sector "$(frame "$WORK/drag" 19)" 360 330) == 15 ]] || fail "drag: before, x 360 is not in the next column"
[[ $(sector "$(frame "$WORK/drag" 25)" 360 330) == 14 ]] || fail "drag: the grabbed column is not under the pointer"

# Five notches of 3 zoom to 72 / 1.075^5 (about 50 degrees): the column left of the centre widens past x 170.
printf '0 motionlock on\n20 wheel 3\n21 wheel 3\n22 wheel 3\n23 wheel 3\n24 wheel 3\n' > "$WORK/wheel.txt"
run wheel --headless --size 640x360 --frames 70 --script "$WORK/wheel.txt" --dump "$WORK/wheel" \
    --param dir=demo/360_DEMO_MONO/
expect_rc wheel 0
# Sampled above the bottom strip, where the site's title bar slides in by frame 69.
[[ $(sector "$(frame "$WORK/wheel" 19)" 170 300) == 13 ]] || fail "wheel: before, x 170 is not in the left column"
[[ $(sector "$(frame "$WORK/wheel" 69)" 170 300) == 14 ]] || fail "wheel: the column by the centre did not widen"
[[ $(sector "$(frame "$WORK/wheel" 69)" 350 300) == 15 ]] || fail "wheel: the centre moved"

# VR with head control in the menu: the settings file is written and the run ends after the second key-up.
vr() {  # NAME SCRIPT-LINES...
    local name=$1
    shift
    printf '%s\n' "init euler 0 0 0" "$@" > "$WORK/$name.txt"
    XDG_DATA_HOME=$WORK/$name-data run "$name" --headless --vr --viewer cardboard2 --size 1920x1080 --dpi 400 \
        --frames 120 --script "$WORK/$name.txt"
    expect_rc "$name" 0
}
vr double "30 key down Escape" "30 key up Escape" "42 key down Escape" "42 key up Escape"
expect_summary double 'frames=43 '
[[ -s "$WORK/double-data/tessaric/localUrls" ]] || fail "double: no settings file"
vr single "30 key down Escape" "30 key up Escape" "72 key up Escape"
expect_summary single 'frames=120 '

run every --headless --size 800x600 --frames 24 --script "$FIXTURES/every_input.txt" \
    --param dir=demo/360_DEMO_MONO/
expect_rc every 0
expect_summary every 'frames=24 '
