# Rendered frames of the demo sites, dumped headless and read back with frame-probe: the start view's
# sectors in compass order, the view turned, grid lines across tile edges, the levels climbing as the view
# zooms (finer detail at the centre), the stereo pair's right picture on the flat screen, and the display
# without a GPU.
source "$(dirname "$0")/lib.sh" "$@"

PROBE=$BUILD_DIR/tools/frame-probe
[[ -x "$PROBE" ]] || fail "frame-probe was not built"

# probe FRAME X Y W H: "RRGGBB DETAIL SECTOR DISTANCE DARKEST" of the region.
probe() {
    "$PROBE" "$@" || fail "frame-probe $*"
}
field() {  # N: the Nth field of a probe line on stdin
    awk -v n="$1" '{print $n}'
}
# expect_sector NAME FRAME X Y SECTOR: the region's colour is that of the pattern's sector.
expect_sector() {
    local got
    got=$(probe "$2" "$3" "$4" 8 8)
    [[ $(field 3 <<< "$got") == "$5" && $(field 4 <<< "$got") -le 30 ]] ||
        fail "$1: at $3,$4 of $(basename "$2") \"$got\", expected sector $5"
}
frame() {  # DIR N: the dump of frame N
    printf '%s/frame-%06d.png' "$1" "$2"
}

# 640 x 360 at 72 degrees: 440 pixels per unit of tangent, 58 pixels for 7.5 degrees at the centre. The mono
# demo opens facing its label 45 (the view yaw -45): sector 14 left of the centre, 15 right of it. Sectors
# counted in compass order left to right also mean the picture is not mirrored.
printf '3 fov 45\n50 fov 20\n' > "$WORK/zoom.txt"
run zoom --headless --size 640x360 --frames 100 --script "$WORK/zoom.txt" --dump "$WORK/zoom" \
    --param dir=demo/360_DEMO_MONO/
expect_rc zoom 0
printf '20 look -30 0\n' > "$WORK/turn.txt"
run turn --headless --size 640x360 --frames 26 --script "$WORK/turn.txt" --dump "$WORK/turn" \
    --param dir=demo/360_DEMO_MONO/
expect_rc turn 0
start=$(frame "$WORK/turn" 19)
expect_sector start "$start" 250 100 14
expect_sector start "$start" 382 100 15
# Turned 15 degrees to the left, the view yaw rising: sector 14 moves right, sector 13 comes in on the left.
turned=$(frame "$WORK/turn" 25)
expect_sector turned "$turned" 250 100 13
expect_sector turned "$turned" 382 100 14

# Grid lines: the yaw line at the centre across the tile row edge at pitch 7.5 (y 122), and the pitch line of
# 15 degrees (about y 60) across the tile column edge at yaw 37.5 (x 262), unbroken.
for y in $(seq 100 4 144); do
    dark=$(probe "$start" 315 "$y" 11 1 | field 5)
    [[ $dark -lt 110 ]] || fail "grid: the yaw line breaks at y $y (darkest $dark)"
done
for x in $(seq 240 4 284); do
    dark=$(probe "$start" "$x" 50 1 20 | field 5)
    [[ $dark -lt 110 ]] || fail "grid: the pitch line breaks at x $x (darkest $dark)"
done

# Zooming: at 45 degrees level 2 replaces level 0 (no climb before level 0 is complete), at 20 degrees level 3
# replaces level 2; each shows finer detail in a flat part of the centre than the level before it.
detail() {  # FRAME X Y W H
    probe "$@" | field 2
}
finer() {  # NAME COARSE FINE: FINE is at least 1.3 times COARSE
    awk -v a="$2" -v b="$3" 'BEGIN { exit !(b >= 1.3 * a) }' || fail "$1: detail $2, then $3"
}
level0=$(detail "$(frame "$WORK/zoom" 5)" 140 188 160 20)
level2=$(detail "$(frame "$WORK/zoom" 48)" 140 188 160 20)
finer "level 0 to 2" "$level0" "$level2"
magnified=$(detail "$(frame "$WORK/zoom" 52)" 20 195 140 50)
level3=$(detail "$(frame "$WORK/zoom" 99)" 20 195 140 50)
finer "level 2 to 3" "$magnified" "$level3"

# The stereo pair on the flat screen shows the right picture: its "R" marks, at yaw 7.5 and pitch -3 (about
# 378, 203), have ink in the top right of the glyph, where an "L" has none.
run stereo --headless --size 640x360 --frames 25 --dump "$WORK/stereo" --param dir=demo/360_DEMO_PAIR_STEREO/
expect_rc stereo 0
ink=$(probe "$(frame "$WORK/stereo" 24)" 381 192 8 8 | field 5)
[[ $ink -lt 100 ]] || fail "stereo: no ink where the right picture's R has its bowl (darkest $ink)"

# Without a GPU: 800 x 600, 550 pixels per unit of tangent, 72 pixels for 7.5 degrees.
run nogpu --no-gpu --headless --size 800x600 --frames 20 --dump "$WORK/nogpu" --param dir=demo/360_DEMO_MONO/
expect_rc nogpu 0
expect_sector nogpu "$(frame "$WORK/nogpu" 19)" 320 200 14
expect_sector nogpu "$(frame "$WORK/nogpu" 19)" 472 200 15
