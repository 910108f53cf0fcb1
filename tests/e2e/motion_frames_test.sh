# The view's motion end to end, frames dumped headless and read back: a fade transition over a change of
# the view, the hotspot flight from one panorama of a group to the next, VR sleep and its wake, and the
# script commands' bad values.
source "$(dirname "$0")/lib.sh" "$@"

probe=$BUILD_DIR/tools/png-probe
[[ -x "$probe" ]] || fail "png-probe was not built"

pixel() {  # PNG X Y: "R G B"
    "$probe" "$@" || fail "png-probe $*"
}
frame() {  # DIR N: the dump of frame N
    printf '%s/frame-%06d.png' "$1" "$2"
}
# near A B TOLERANCE: two "R G B" within the tolerance in every channel.
near() {
    awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN {
        split(a, x, " "); split(b, y, " ");
        for (i = 1; i <= 3; ++i) { d = x[i] - y[i]; if (d < -t || d > t) exit 1 }
    }'
}
white() {  # PNG: white at the centre and the top corners (the load banner of the next site stands at the foot)
    local xy
    for xy in "320 180" "60 40" "580 40"; do
        near "$(pixel "$1" $xy)" "255 255 255" 1 || return 1
    done
}

# A fade at frame 60, with the field of view changed in the same frame: mid-way each pixel mixes the old
# picture and the new one by one share; afterwards only the new one shows. The view faces the sphere's -45,
# where the points below differ between the two fields of view.
printf '30 motionlock on\n30 look 45 0\n60 transition fade\n60 fov 40\n' > "$WORK/fade.txt"
run fade --headless --size 640x360 --frames 100 --param dir=demo/360_DEMO_MONO/ --script "$WORK/fade.txt" \
    --dump "$WORK/fade"
expect_rc fade 0
old=$(frame "$WORK/fade" 59)
mid=$(frame "$WORK/fade" 67)
new=$(frame "$WORK/fade" 90)
mixed=0
shares=()
for xy in "320 180" "100 100" "540 100" "100 300" "540 300" "320 60" "200 250" "450 250"; do
    o=$(pixel "$old" $xy)
    m=$(pixel "$mid" $xy)
    n=$(pixel "$new" $xy)
    # The old picture's share in each channel where old and new differ enough to tell.
    share=$(awk -v o="$o" -v m="$m" -v n="$n" 'BEGIN {
        split(o, a, " "); split(m, b, " "); split(n, c, " ");
        for (i = 1; i <= 3; ++i) if (a[i] - c[i] > 60 || c[i] - a[i] > 60) { printf "%.2f", (b[i] - c[i]) / (a[i] - c[i]); exit }
    }')
    [[ -n "$share" ]] || continue
    shares+=("$share")
    mixed=$((mixed + 1))
done
[[ $mixed -ge 3 ]] || fail "fade: only $mixed points where the old and the new picture differ"
# One share at nearly every point (a point on an edge may lie a pixel off as the view breathes).
awk -v list="${shares[*]}" 'BEGIN {
    n = split(list, s, " "); best = 0;
    for (i = 1; i <= n; ++i) { k = 0; for (j = 1; j <= n; ++j) if (s[j] - s[i] < 0.06 && s[i] - s[j] < 0.06) ++k;
        if (k > best && s[i] > 0.2 && s[i] < 0.8) best = k }
    exit !(best >= 3 && best >= n - 1)
}' || fail "fade: the old picture's share mid-way is not one value between 0.2 and 0.8: ${shares[*]}"
# Once the fade is over, the frames show the new picture alone.
for xy in "320 180" "100 100" "540 300"; do
    near "$(pixel "$(frame "$WORK/fade" 80)" $xy)" "$(pixel "$new" $xy)" 3 ||
        fail "fade: frame 80 at $xy is not the new picture"
done

# The flight from demo A to demo B of the group: the view turns, whitens, stays white while B loads, and
# fades back onto B's picture as B opens by itself.
printf '30 motionlock on\n60 jump DEMO_B 45 10\n' > "$WORK/jump.txt"
run jump --headless --size 640x360 --frames 260 --param dir=demo/360_DEMO_A/ --script "$WORK/jump.txt" \
    --dump "$WORK/jump" --log
expect_rc jump 0
if grep -q "Invalid hotspot target" "$WORK/jump.err"; then fail "jump: the target was refused"; fi
first=
last=
# White all over, not only at the centre: the fade back adds its white to each texel, so a bright texel can
# read white at the centre in its first frames while darker ones show through.
for n in $(seq 61 220); do
    if white "$(frame "$WORK/jump" "$n")"; then
        [[ -n "$first" ]] || first=$n
        last=$n
    fi
done
[[ -n "$first" ]] || fail "jump: no white frame"
# B opens from storage within a frame or two, so the white holds at least two frames.
(( last - first >= 1 )) || fail "jump: white for frame $first only"
for n in $(seq "$first" "$last"); do white "$(frame "$WORK/jump" "$n")" || fail "jump: frame $n is not white all over"; done
# The turn: before the white the centre left its first picture, and was not yet white.
turned=$(frame "$WORK/jump" $(( (60 + first) / 2 )))
if near "$(pixel "$turned" 320 180)" "$(pixel "$(frame "$WORK/jump" 59)" 320 180)" 8; then
    fail "jump: the view did not turn"
fi
# The fade back: half way through its 400 ms the picture shows through the white.
fading=$(pixel "$(frame "$WORK/jump" $((last + 12)))" 320 180)
if near "$fading" "255 255 255" 8; then fail "jump: still white 200 ms into the fade-out ($fading)"; fi
printf '30 motionlock on\n' > "$WORK/still.txt"
run direct --headless --size 640x360 --frames 100 --param dir=demo/360_DEMO_B/ --script "$WORK/still.txt" \
    --dump "$WORK/direct"
expect_rc direct 0
for xy in "320 180" "100 100" "540 300" "100 300"; do
    near "$(pixel "$(frame "$WORK/jump" 259)" $xy)" "$(pixel "$(frame "$WORK/direct" 99)" $xy)" 8 ||
        fail "jump: the arrival at $xy is not demo B's picture"
done

# VR sleep: a still head for a minute at 60 frames per second puts VR to sleep at 2 frames per second and
# dims the screen; a nod at frame 3700 wakes it.
printf 'init euler 0 0 0\n3700 euler 0 20 0\n' > "$WORK/sleep.txt"
run sleep --headless --vr --viewer cardboard2 --dpi 400 --size 160x90 --frames 3760 \
    --param dir=demo/360_DEMO_MONO/ --script "$WORK/sleep.txt" --log
expect_rc sleep 0
expect_summary sleep 'frames=3760 '
brightness=$(grep -o 'SetScreenBrightness -\?[0-9]*' "$WORK/sleep.err" | tr '\n' ' ')
[[ "$brightness" == *"SetScreenBrightness 1 SetScreenBrightness 50 "* ]] ||
    fail "sleep: brightness calls \"$brightness\", expected the dimming to 1 and the wake back to 50"
# About 60 s awake, 49 s of frames at 500 ms asleep, and a second awake again: without the sleep the clock
# would stand at 62 s, without the wake at 139 s.
clock=$(tail -n 1 "$WORK/sleep.out" | sed 's/.*clock_ms=\([0-9]*\).*/\1/')
(( clock > 105000 && clock < 115000 )) || fail "sleep: clock $clock ms"

# Bad values of the commands stop the run before it starts.
check_bad() {  # NAME LINE REASON
    printf '%s\n' "$2" > "$WORK/$1.txt"
    run "$1" --headless --size 64x64 --frames 2 --script "$WORK/$1.txt"
    expect_rc "$1" 2
    expect_stderr "$1" "$WORK/$1.txt:1: $3"
}
check_bad transition "3 transition sideways" "transition needs forward, backward or fade"
check_bad pivot "3 transition forward 10" "transition needs forward, backward or fade"
check_bad rotation "3 uirotation 45" "uirotation needs 0, 90, -90 or 180"
check_bad target "3 jump ../x 0 0" "jump needs a panorama id"
check_bad turn "3 jump B 200 0" "jump needs a yaw of -180 to 180"
check_bad zoom "3 jump B 0 0 180" "jump needs a field of view"
check_bad lock "3 motionlock maybe" "motionlock needs on or off"
