# The menu from outside: the layout check tool gives the worked examples of a phone and a tablet and refuses
# bad arguments; a headless run on the demo content prints the menu-state lines it is asked for and draws the
# main menu's grid where the layout puts it, over its background, with the categories' pictures; a menu-path
# line without keys stops the run before it starts.
source "$(dirname "$0")/lib.sh" "$@"

layout=$BUILD_DIR/tools/menu-layout
probe=$BUILD_DIR/tools/png-probe
[[ -x "$layout" && -x "$probe" ]] || fail "menu-layout or png-probe was not built"

expect_line() {  # FILE TEXT
    grep -qxF -- "$2" "$1" || { cat "$1" >&2; fail "$1 lacks the line \"$2\""; }
}

"$layout" --size 1080x1920 --dpi 420 > "$WORK/portrait.txt"
for line in "columns              4" "gridTop              300" "itemWidth            255" \
    "itemHeight           316" "pictureHeight        193" "barHeight            205" \
    "entry 0 button x 30 y 269 w 255 h 166" "entry 3 button x 795 y 269 w 255 h 166" \
    "entry 4 picture x 30 y 435 w 255 h 316"; do
    expect_line "$WORK/portrait.txt" "$line"
done
"$layout" --size 1080x1920 --dpi 420 --level sub > "$WORK/sub.txt"
for line in "columns              3" "itemWidth            350" "cellPaddingY         28" \
    "barButtonSize        123" "firstRow             201"; do
    expect_line "$WORK/sub.txt" "$line"
done
"$layout" --size 1536x2048 --dpi 264 > "$WORK/tablet.txt"
expect_line "$WORK/tablet.txt" "gridTop              422"
expect_line "$WORK/tablet.txt" "sideMargin           73"
"$layout" --size 1536x2048 --dpi 264 --level sub | grep -qx "columns              4" ||
    fail "the tablet's sub-level has no fourth column"
"$layout" --size 1080x1920 --dpi 420 --lang 2 | grep -qx "entry 0 button x 795 y 269 w 255 h 166" ||
    fail "the Arabic grid is not mirrored"
for bad in "--size 0x10 --dpi 96" "--size 100x100" "--size 100x100 --dpi 96 --level top" \
    "--size 100x100 --dpi 96 --vr"; do
    rc=0
    # shellcheck disable=SC2086
    "$layout" $bad > /dev/null 2>&1 || rc=$?
    [[ $rc == 2 ]] || fail "menu-layout $bad: exit status $rc, expected 2"
done

cat > "$WORK/state.txt" << 'EOF'
3 menu-state
6 menu-state
EOF
run state --headless --size 720x1280 --frames 8 --script "$WORK/state.txt" --dump "$WORK/frames"
expect_rc state 0
expect_summary state
[[ $(grep -c '^menu-state ' "$WORK/state.out") == 2 ]] || fail "state: expected two menu-state lines"
state_re='^menu-state level=0 items=[0-9]+ selected=-1 focus=-?[0-9]+ scrollY=0 listY=0 visible=0\.\.[0-9]+ leafOpen=0 columns=4 subTitle=$'
while read -r line; do
    [[ "$line" =~ $state_re ]] || fail "state: unexpected line: $line"
done < <(grep '^menu-state ' "$WORK/state.out")

# The first root button's outline and the first category's card, where the layout puts them at 96 dpi.
"$layout" --size 720x1280 --dpi 96 > "$WORK/window.txt"
expect_line "$WORK/window.txt" "entry 0 button x 20 y 179 w 170 h 110"
expect_line "$WORK/window.txt" "entry 4 picture x 20 y 289 w 170 h 210"
[[ $("$probe" "$WORK/frames/frame-000007.png" 43 227) == "160 160 160" ]] || fail "no button outline at 43,227"
# The category shows its installed picture, and the background fills the margin.
card=$("$probe" "$WORK/frames/frame-000007.png" 105 374)
[[ $card != "96 96 96" && $card != "0 0 0" ]] || fail "no picture on the first category at 105,374: $card"
[[ $("$probe" "$WORK/frames/frame-000007.png" 10 10) != "0 0 0" ]] || fail "no background in the margin"

printf '2 menu-path\n' > "$WORK/bad_path.txt"
run bad_path --headless --frames 4 --script "$WORK/bad_path.txt"
expect_rc bad_path 2
expect_stderr bad_path "$WORK/bad_path.txt:1:"
