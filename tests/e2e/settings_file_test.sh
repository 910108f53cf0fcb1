# A run on an empty storage folder leaves a settings file in the file's layout when it exits, and the next run
# reads it back and leaves it byte for byte as it was. The catalogue printer runs on the demo content and on
# the test fixture.
source "$(dirname "$0")/lib.sh" "$@"

store=$WORK/store
mkdir -p "$store"
run first --headless --size 800x600 --frames 5 --storage "$store" --system-lang tr
expect_rc first 0
[[ -f $store/localUrls ]] || fail "no localUrls after the first run"
cp "$store/localUrls" "$WORK/first.localUrls"

# No stored site yet: the file starts with an empty line, then the keys in their fixed order, no line break
# at the end and no menu path at the main menu.
expected_keys="LANGUAGE SHOW_MENU SHOW_TWIN SHOW_TRASH SHOW_CAMERA SHOW_HOTSPOTS SHOW_SUNFLARE LIMIT_TO_LEVEL1
LOCK_SCREEN_ROTATE VR_BRIGHTNESS MONOSCOPIC_VR STORAGE CACHE SCREEN_PPI SCREEN_WIDTH SCREEN_HEIGHT GYRO_BIAS_X
GYRO_BIAS_Y GYRO_BIAS_Z USE_COMPASS VIEWER VIEWER_EYE_SEPARATION VIEWER_LENS_SEPARATION VIEWER_DISTORT
VIEWER_DISTORT_2 VIEWER_DISTORT_3 NODAL_TO_LENS VIWER_DISTORTION_SCALER VIEWER_CHROMA_BLUE VIEWER_CHROMA_RED
VIEWER_SCREEN_TO_LENS VIEWER_VERT_CENTER VIEWER_POSITIONING VIEWER_VERT_CENTER_MAX VIEWER_RADIUS
VIEWER_VIEW_WIDTH_MAX VIEWER_VIEW_HEIGHT_MAX VIEWER_CIRCULAR_VIGNETTE VIEWER_STEREO_VIGNETTE
VIEWER_NO_VIGNETTE_MAX VIEWER_SHOW_SPLIT VIEWER_SHOW_SPLIT_LINE"
[[ -z $(head -n 1 "$store/localUrls") ]] || fail "the first line is not empty: $(head -n 1 "$store/localUrls")"
[[ $(tail -c 1 "$store/localUrls" | od -An -c | tr -d ' ') != '\n' ]] || fail "the file ends with a line break"
keys=$(tail -n +2 "$store/localUrls" | sed 's/ = .*//' | tr '\n' ' ')
[[ $(echo $keys) == $(echo $expected_keys) ]] || fail "keys out of order: $keys"
grep -qx 'LANGUAGE = 0' "$store/localUrls" || fail "the start-up language was not written"
grep -qx 'VIEWER = novr' "$store/localUrls" || fail "a first run chose a viewer"

run second --headless --size 800x600 --frames 5 --storage "$store" --system-lang en
expect_rc second 0
cmp -s "$store/localUrls" "$WORK/first.localUrls" || fail "the second run changed the settings file"
ls "$store" | grep -q 'tmp' && fail "a temporary file was left in the storage"

# The file's language wins over the system's at the next start, and a quit writes the file too.
sed -i 's/^LANGUAGE = 0$/LANGUAGE = 2/' "$store/localUrls"
printf '2 quit\n' > "$WORK/quit.script"
run third --headless --size 800x600 --frames 50 --storage "$store" --system-lang en --script "$WORK/quit.script"
expect_rc third 0
grep -qx 'LANGUAGE = 2' "$store/localUrls" || fail "the file's language was not kept"

printer=$BUILD_DIR/tools/catalogue-print
print_catalogue() {  # NAME ARGS...: like run, for the printer
    local name=$1 rc=0
    shift
    "$printer" "$@" > "$WORK/$name.out" 2> "$WORK/$name.err" || rc=$?
    echo "$rc" > "$WORK/$name.rc"
}
print_catalogue demo --data "$(dirname "$TESSARIC")" --storage "$store" --lang 1
expect_rc demo 0
grep -q '^Countries:' "$WORK/demo.out" || fail "catalogue-print printed no countries"
grep -q '360_DEMO_PAIR_STEREO/ stored' "$WORK/demo.out" || fail "catalogue-print lacks the stereo demo panorama"
grep -qx 'LANGUAGE = 1' "$WORK/demo.out" || fail "catalogue-print lacks the settings text"

print_catalogue fixture --data "$(dirname "$0")/../menu/fixture" --storage "$WORK/empty-store" --lang 0
expect_rc fixture 0
grep -q 'Sultanahmet Camii / 3 \[IST_Blue_Dome\]' "$WORK/fixture.out" || fail "catalogue-print of the fixture"
grep -qF 'Catalogue: line 32 skipped, bad id; ../x' "$WORK/fixture.err" || fail "the skipped lines were not logged"
[[ ! -e $WORK/empty-store/localUrls ]] || fail "catalogue-print wrote a settings file"
echo "settings file: ok"
