# The message dialog in the app's frame dumps, read back with png-probe: a question answered through the
# script's dialog commands (focus moved by Tab, then Enter; the frame loop disposes the answered dialog), the
# same in Arabic and through the key lines, a refused viewer profile's error dialog, and a site whose level file the server does not have, which shows the file-not-found
# dialog over the site. At 1280 x 720 the panel is 630 wide at x 325 with a 5-pixel white border; on one line
# Cancel stands at (365.8, 378.5) and OK at (710.2, 378.5), 204 x 60, filled at 0.6 over the black panel.
source "$(dirname "$0")/lib.sh" "$@"

PNG_PROBE=$BUILD_DIR/tools/png-probe
[[ -x "$PNG_PROBE" ]] || fail "png-probe was not built"

# expect_pixel FILE X Y "R G B": the pixel within 3 of each channel.
expect_pixel() {
    local got
    got=$("$PNG_PROBE" "$1" "$2" "$3") || fail "png-probe $1"
    read -r r g b <<< "$got"
    read -r er eg eb <<< "$4"
    for pair in "$r $er" "$g $eg" "$b $eb"; do
        read -r v e <<< "$pair"
        (( v - e <= 3 && e - v <= 3 )) || fail "$1 at $2,$3: $got, expected $4"
    done
}
# Cancel's fill where the menu's tiles may show through it: red, not the X's white.
expect_cancel_red() {
    local got
    got=$("$PNG_PROBE" "$1" "$2" "$3") || fail "png-probe $1"
    read -r r g b <<< "$got"
    (( r > g + 60 && r > b + 60 && r < 250 )) || fail "$1 at $2,$3: $got, expected Cancel's red fill"
}
# Outside the panel: the menu's dark background or black, not the border's white.
expect_dark() {
    local got
    got=$("$PNG_PROBE" "$1" "$2" "$3") || fail "png-probe $1"
    read -r r g b <<< "$got"
    (( r < 80 && g < 80 && b < 80 )) || fail "$1 at $2,$3: $got, expected a dark pixel outside the panel"
}
frame() { printf '%s/frame-%06d.png' "$1" "$2"; }

WHITE="255 255 255"
BLACK="0 0 0"
CANCEL_FILL="153 48 48"  # 0xFF5050 at 0.6 over black
OK_FILL="48 153 48"      # 0x50FF50 at 0.6 over black

cat > "$WORK/question.txt" <<'EOF'
0 dialog question 1 Sil;Delete;حذف Delete the stored site?
1 dialog key Tab
2 dialog key Enter
EOF

# The same answered through the app's own key dispatch, with no menu behind the dialog: key presses drive the
# menu too, and its Enter would open the focused tile.
cat > "$WORK/question-keys.txt" <<'EOF'
0 dialog question 1 Sil;Delete;حذف Delete the stored site?
1 key down Tab
1 key up Tab
2 key down Enter
2 key up Enter
EOF

for run_name in en ar keys; do
    lang=$run_name script=$WORK/question.txt extra=()
    [[ $run_name == keys ]] && lang=en script=$WORK/question-keys.txt extra=(--param lang=en)
    dump=$WORK/question-$run_name
    # Each run its own storage: the settings file keeps the language of the run before.
    run "question-$run_name" --headless --size 1280x720 --frames 4 --dump "$dump" --script "$script" \
        --system-lang "$lang" --storage "$WORK/storage-$run_name" "${extra[@]}"
    expect_rc "question-$run_name" 0
    # Shown, nothing focused: the border, both fills, no outline at the buttons' top edges.
    f0=$(frame "$dump" 0)
    expect_pixel "$f0" 327 360 "$WHITE"
    expect_pixel "$f0" 465 386 "$CANCEL_FILL"
    expect_pixel "$f0" 810 386 "$OK_FILL"
    expect_pixel "$f0" 465 380 "$CANCEL_FILL"
    # The X of Cancel: at its right in English, at its left in Arabic; Cancel stays at the left.
    if [[ $lang == ar ]]; then
        expect_pixel "$f0" 402 409 "$WHITE"
        expect_cancel_red "$f0" 534 409
    else
        expect_pixel "$f0" 534 409 "$WHITE"
        expect_cancel_red "$f0" 402 409
    fi
    # Tab: the focus outline on Cancel only.
    f1=$(frame "$dump" 1)
    expect_pixel "$f1" 465 380 "$WHITE"
    expect_pixel "$f1" 810 380 "$OK_FILL"
    # Enter answered Cancel; the frame loop disposed the dialog before the frame was drawn.
    for n in 2 3; do
        expect_pixel "$(frame "$dump" $n)" 327 360 "$BLACK"
        expect_pixel "$(frame "$dump" $n)" 465 386 "$BLACK"
    done
done

# A site folder the server does not hold: its level file is answered by a "not found" page. Two lines of
# text: the panel is 282 high at y 219, Cancel alone at (538, 399).
mkdir -p "$WORK/served"
python3 - "$WORK/served" "$WORK/port" > "$WORK/server.log" 2>&1 <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server=$!
trap 'kill "$server" 2> /dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do [[ -s "$WORK/port" ]] && break; sleep 0.1; done
[[ -s "$WORK/port" ]] || fail "the test server did not start: $(cat "$WORK/server.log")"
port=$(cat "$WORK/port")

run missing --headless --size 1280x720 --frames 40 --dump "$WORK/missing" --storage "$WORK/storage" \
    --content-hosts "127.0.0.1:$port" --param "dir=http://<SERVER>/plume-mobile/360_NOWHERE/"
expect_rc missing 0
grep -q "GET /plume-mobile/360_NOWHERE/1000.dat" "$WORK/server.log" || fail "missing: the level file was not asked for"
last=$(frame "$WORK/missing" 39)
expect_pixel "$last" 327 360 "$WHITE"
expect_pixel "$last" 600 221 "$WHITE"
expect_pixel "$last" 360 300 "$BLACK"
expect_pixel "$last" 638 407 "$CANCEL_FILL"
expect_pixel "$last" 320 360 "$BLACK"

# A refused profile URL leaves its error dialog in the settings screen's slot: Cancel only, four lines, panel
# alpha 1. The panel is 363 high at y 178.5, Cancel alone at (538, 439.5).
# Frame 1: before the first frame the viewport has no size yet, and only the settings screen lays out its
# slot's dialog again.
echo "1 profile parse http://example.com/cardboard/cfg?p=AAAA" > "$WORK/profile.txt"
run profile --headless --size 1280x720 --frames 2 --dump "$WORK/profile" --script "$WORK/profile.txt" \
    --storage "$WORK/storage-profile"
expect_rc profile 0
shown=$(frame "$WORK/profile" 1)
expect_pixel "$shown" 327 360 "$WHITE"
expect_pixel "$shown" 640 181 "$WHITE"
expect_pixel "$shown" 345 420 "$BLACK"
expect_pixel "$shown" 638 448 "$CANCEL_FILL"
expect_dark "$shown" 640 175
