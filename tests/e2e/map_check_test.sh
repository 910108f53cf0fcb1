# The site tool's map mode reads a map file through the viewer's own reader: the demo group's map reads whole,
# and a map with broken lines names each skipped line with its reason and exits 1.
source "$(dirname "$0")/lib.sh" "$@"

tool=$BUILD_DIR/tools/tessaric-site
"$tool" check --map "$BUILD_DIR/app/data/map/DEMO_GROUP.dat" > "$WORK/demo.out" || fail "demo map: exit $?"
grep -qx 'title: Gösteri Grubu;Demo Group;مجموعة العرض' "$WORK/demo.out" || fail "demo map: title"
grep -qx 'thumbnail width 90, title size 30' "$WORK/demo.out" || fail "demo map: layout"
grep -qx 'entries: 3' "$WORK/demo.out" || fail "demo map: entries"
grep -qx 'hotspots: 4' "$WORK/demo.out" || fail "demo map: hotspots"
grep -qx 'skipped lines: 0' "$WORK/demo.out" || fail "demo map: $(cat "$WORK/demo.out")"

printf 'A;Salon\r\nA,../B,10,-5,40,30,0,72,0\r\nA,B,1,inf,3,4,5,6,7\r\nT\r\n' > "$WORK/broken.dat"
rc=0
"$tool" check --map "$WORK/broken.dat" > "$WORK/broken.out" || rc=$?
[[ $rc == 1 ]] || fail "broken map: exit $rc"
grep -qx 'entries: 1' "$WORK/broken.out" || fail "broken map: entries"
grep -qx 'skipped lines: 2' "$WORK/broken.out" || fail "broken map: $(cat "$WORK/broken.out")"
grep -q '^  line 2: ' "$WORK/broken.out" || fail "broken map: line 2"
grep -q '^  line 3: ' "$WORK/broken.out" || fail "broken map: line 3"

rc=0
"$tool" check --map "$WORK/none.dat" 2> "$WORK/none.err" || rc=$?
[[ $rc == 2 ]] || fail "missing map: exit $rc"
