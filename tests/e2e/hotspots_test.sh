# Hotspot rings on rendered frames of the demo group: hidden at first, revealed by a press around the
# hotspot's projected position and nowhere else, gone again once the reveal has faded; the display without a
# GPU shows none. The run logs no failure of the group's map, mask or sound.
source "$(dirname "$0")/lib.sh" "$@"

PROBE=$BUILD_DIR/tools/frame-probe
[[ -x "$PROBE" ]] || fail "frame-probe was not built"
probe() {
    "$PROBE" "$@" || fail "frame-probe $*"
}
frame() {  # DIR N: the dump of frame N
    printf '%s/frame-%06d.png' "$1" "$2"
}
# detail FRAME: the mean luminance step around the centre, where the rings are drawn.
detail() {
    probe "$1" 300 160 40 40 | awk '{print $2}'
}
# more A B BY: A exceeds B by more than BY.
more() {
    awk -v a="$1" -v b="$2" -v by="$3" 'BEGIN { exit !(a - b > by) }'
}
# apart A B: how far A and B lie apart.
apart() {
    awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; print d < 0 ? -d : d }'
}

# Demo A's hotspot to B sits at yaw 60, pitch -10: the view turned there shows it at the centre. The press at
# frame 60 is far from it; the reveal fades out over 3 s (180 frames).
printf '40 look -60 -10\n60 mouse down 50 50\n61 mouse up 50 50\n' > "$WORK/reveal.txt"
for display in gpu nogpu; do
    extra=()
    [[ $display == nogpu ]] && extra=(--no-gpu)
    run "$display" --headless --size 640x360 --frames 250 --script "$WORK/reveal.txt" --dump "$WORK/$display" \
        --storage "$WORK/store-$display" --param dir=demo/360_DEMO_A/ --log "${extra[@]}"
    expect_rc "$display" 0
    # The group's map, mask and looping sound all read.
    ! grep -E "Error reading map|Unable to" "$WORK/$display.err" ||
        fail "$display: a failure was logged"
done

before=$(frame "$WORK/gpu" 55)
revealed=$(frame "$WORK/gpu" 65)
faded=$(frame "$WORK/gpu" 248)
more "$(detail "$revealed")" "$(detail "$before")" 1.5 ||
    fail "no rings at the hotspot: detail $(detail "$before") before, $(detail "$revealed") after the press"
# Away from it the frame stays as it was (within a step of detail).
for region in "40 250 100 80" "500 40 100 80"; do
    # shellcheck disable=SC2086
    more 0.2 "$(apart "$(probe "$revealed" $region | awk '{print $2}')" "$(probe "$before" $region | awk '{print $2}')")" 0 ||
        fail "something drawn away from the hotspot, at $region"
done
more "$(detail "$before")" "$(detail "$faded")" -0.5 || fail "rings still shown after the fade: $(detail "$faded")"

nogpu_before=$(detail "$(frame "$WORK/nogpu" 55)")
nogpu_after=$(detail "$(frame "$WORK/nogpu" 65)")
more 0.5 "$(apart "$nogpu_after" "$nogpu_before")" 0 ||
    fail "rings without the GPU: detail $nogpu_before before, $nogpu_after after the press"
