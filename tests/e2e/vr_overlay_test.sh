# The VR overlay end to end on a demo site: the gaze dwell on the exit button with its pie, a viewer-parameter
# adjustment with its pattern and value text, the debug overlay flat and in VR, and a bad adjust line.
source "$(dirname "$0")/lib.sh" "$@"

probe=$BUILD_DIR/tools/png-probe
[[ -x "$probe" ]] || fail "png-probe was not built"

# sum PNG X Y: r + g + b of one pixel.
sum() {
    local rgb
    rgb=$("$probe" "$1" "$2" "$3") || fail "png-probe $*"
    read -r r g b <<< "$rgb"
    echo $((r + g + b))
}

expect_bright() {  # PNG X Y WHAT
    (( $(sum "$1" "$2" "$3") > 250 )) || fail "$4: ($2, $3) is not lit"
}

expect_dim() {  # PNG X Y WHAT
    (( $(sum "$1" "$2" "$3") < 160 )) || fail "$4: ($2, $3) is lit"
}

# Any pixel of a row segment (PNG Y X0 X1) brighter than the threshold.
any_bright() {
    local args=() x
    for ((x = $3; x <= $4; x += 2)); do args+=("$x" "$2"); done
    "$probe" "$1" "${args[@]}" | awk -v t="$5" '$1 + $2 + $3 > t { found = 1 } END { exit !found }'
}

vr_run() {  # NAME FRAMES SCRIPT [OPTIONS...]
    local name=$1 frames=$2 script=$3
    shift 3
    mkdir -p "$WORK/$name"
    run "$name" --headless --vr --viewer cardboard2 --size 1920x1080 --dpi 400 \
        --param dir=demo/360_DEMO_MONO/ --script "$script" --frames "$frames" --dump "$WORK/$name" "$@"
    expect_rc "$name" 0
}

# Gaze dwell: ahead while the site loads and its finished banner stays (3 s once the scene is ready; the
# buttons are blocked meanwhile), then down at the button row, then on the exit button. The head reading of
# frame 330 steers from frame 331, so the dwell starts at 5516 ms and fires after 7516 ms (frame 452); the pie
# fills from 0.5 s to just before 2 s.
cat > "$WORK/gaze.script" <<'SCRIPT'
init euler 0 0 0 60
300 euler 0 -60 0
330 euler 0 -70 0
SCRIPT
vr_run gaze 460 "$WORK/gaze.script"
# The pointer and the gazed exit button at each eye's centre: the button's white ring around the pointer.
for x in 477 1453; do
    any_bright "$WORK/gaze/frame-000350.png" 591 $((x - 70)) $((x - 45)) 500 || fail "gaze: no exit button at $x"
done
# The pie around the left eye's pointer at (477, 591): 18, 90, 180 and 290 degrees from twelve o'clock.
pie() {  # FRAME EXPECTED...
    local png=$WORK/gaze/frame-000$1.png
    shift
    local points=("479 585" "483 591" "477 597" "471 589") i=0 want
    for want in "$@"; do
        read -r x y <<< "${points[$i]}"
        if [[ $want == 1 ]]; then expect_bright "$png" "$x" "$y" "pie ${points[$i]}"; else
            expect_dim "$png" "$x" "$y" "pie ${points[$i]}"; fi
        i=$((i + 1))
    done
}
pie 350 0 0 0 0  # 0.3 s: nothing yet
pie 400 1 1 0 0  # 1.1 s: past a quarter turn
pie 446 1 1 1 1  # 1.9 s: nearly closed
pie 455 0 0 0 0  # fired at frame 452; the gaze rests on, a new dwell starts empty
# The right eye shows the same pie.
expect_bright "$WORK/gaze/frame-000446.png" $((479 + 976)) 585 "right-eye pie"

# Adjustment: the eye-separation pattern in both eyes and a value that follows the pitch.
cat > "$WORK/adjust.script" <<'SCRIPT'
init euler 0 0 0 60
40 adjust VIEWER_EYE_SEPARATION
50 euler 0 -20 0
70 euler 0 -60 0
SCRIPT
vr_run adjust 90 "$WORK/adjust.script"
text_rows() {  # PNG X0: the value text's bright rows around the left eye's centre, as one signature line
    local args=() x y
    for ((y = 580; y <= 604; y += 2)); do for ((x = $2; x <= $2 + 30; x += 2)); do args+=("$x" "$y"); done; done
    "$probe" "$1" "${args[@]}" | awk '{ printf "%s", ($1 > 150) ? "#" : "." }'
}
# The pattern: the innermost white square's frame in each eye.
any_bright "$WORK/adjust/frame-000065.png" 591 420 440 600 || fail "adjust: no pattern in the left eye"
any_bright "$WORK/adjust/frame-000065.png" 591 1396 1416 600 || fail "adjust: no pattern in the right eye"
left65=$(text_rows "$WORK/adjust/frame-000065.png" 455)
left85=$(text_rows "$WORK/adjust/frame-000085.png" 455)
right65=$(text_rows "$WORK/adjust/frame-000065.png" 1431)
[[ $left65 == *"#"* ]] || fail "adjust: no value text in the left eye"
[[ $right65 == *"#"* ]] || fail "adjust: no value text in the right eye"
[[ $left65 != "$left85" ]] || fail "adjust: the value text does not follow the pitch"

# The debug overlay, flat and in VR.
mkdir -p "$WORK/flat"
run flat --headless --size 640x360 --param deb --param dir=demo/360_DEMO_MONO/ --frames 40 --dump "$WORK/flat"
expect_rc flat 0
any_bright "$WORK/flat/frame-000039.png" 33 36 120 700 || fail "flat: no debug overlay text"
printf 'init euler 0 0 0 60\n' > "$WORK/ahead.script"
vr_run deb 40 "$WORK/ahead.script" --param deb
any_bright "$WORK/deb/frame-000039.png" 702 384 680 700 || fail "vr: no debug overlay text"

# A bad adjust line stops the run before it starts.
printf 'init euler 0 0 0 60\n5 adjust BOGUS\n' > "$WORK/bogus.script"
run bogus --headless --size 320x200 --frames 10 --script "$WORK/bogus.script"
expect_rc bogus 2
expect_stderr bogus "bogus.script:2:"
