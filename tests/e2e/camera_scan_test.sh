# The scanner's camera from the command line and the script: the still-frame options and "camera" lines are
# checked before anything runs, and qr-image writes the frames the scanner's tests read.
source "$(dirname "$0")/lib.sh" "$@"

qr=$BUILD_DIR/tools/qr-image
probe=$BUILD_DIR/tools/png-probe
[[ -x "$qr" && -x "$probe" ]] || fail "qr-image or png-probe was not built"

# A code in a 200x120 frame: white around it, the top-left finder's dark corner where the layout puts it.
"$qr" --out "$WORK/code.png" --text "http://127.0.0.1:9/s/abc" --module 4 --quiet 4 --size 200x120 \
    || fail "qr-image did not write the frame"
got=$("$probe" "$WORK/code.png" 0 0 199 119) || fail "png-probe code.png"
[[ "$got" == $'255 255 255\n255 255 255' ]] || fail "code.png: corners are not white: $got"
"$qr" --out "$WORK/bars.png" --ean13 400638133393 --none 2> /dev/null && fail "qr-image took --none with a code"
"$qr" --out "$WORK/bars.png" --ean13 40063813339 2> /dev/null && fail "qr-image took an 11-digit bar code"
"$qr" --out "$WORK/bars.png" --ean13 400638133393 || fail "qr-image did not draw the bar code"
"$qr" --out "$WORK/big.png" --text "$(printf 'a%.0s' $(seq 1 3000))" --level H 2> /dev/null \
    && fail "qr-image took more data than a code holds"

expect_refused noimage "--camera-image needs a FILE" --headless --frames 1 --camera-image ""
expect_refused both "--camera and --camera-image cannot be used together" --headless --frames 1 \
    --camera /dev/video0 --camera-image "$WORK/code.png"

for line in "1 camera" "1 camera image" "1 camera error now" "1 camera close 2" "1 camera open"; do
    echo "$line" > "$WORK/bad.script"
    expect_refused badline "bad.script:1: camera" --headless --frames 2 --script "$WORK/bad.script"
done

# Good lines run, with still frames from the command line and from the script.
printf '%s\n' "init camera image $WORK/code.png $WORK/bars.png" "1 camera close" "2 camera error" \
    "3 camera unavailable" > "$WORK/good.script"
run good --headless --frames 4 --camera-image "$WORK/code.png" --script "$WORK/good.script"
expect_rc good 0
expect_summary good
