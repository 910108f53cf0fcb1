# The pan cursor on rendered frames: with a system cursor, a mouse move over an open panorama draws the pan
# cursor at the pointer; the same run without the move shows the panorama alone there.
source "$(dirname "$0")/lib.sh" "$@"

PROBE=$BUILD_DIR/tools/frame-probe
[[ -x "$PROBE" ]] || fail "frame-probe was not built"
printf '0 cursor on\n30 mouse move 200 120\n' > "$WORK/moved.txt"
printf '0 cursor on\n' > "$WORK/still.txt"
for name in moved still; do
    run "$name" --headless --size 640x360 --frames 40 --script "$WORK/$name.txt" --dump "$WORK/$name" \
        --storage "$WORK/store-$name" --param dir=demo/360_DEMO_MONO/
    expect_rc "$name" 0
done
# The mean colour "RRGGBB" of the 12-pixel square at the pointer.
colour() {
    "$PROBE" "$WORK/$1/frame-000035.png" 195 115 12 12 | awk '{print $1}'
}
moved=$(colour moved)
still=$(colour still)
largest=0
for at in 0 2 4; do
    step=$(( 16#${moved:at:2} - 16#${still:at:2} ))
    (( step < 0 )) && step=$(( -step ))
    (( step > largest )) && largest=$step
done
(( largest >= 4 )) || fail "no pan cursor at the pointer: $moved against $still"
