# Viewer profiles end to end: the viewer-profile tool on the landing profile, a shared profile file that the
# tool made driving the lens layout of a headless VR run, the "profile" script commands, and --profile-host.
source "$(dirname "$0")/lib.sh" "$@"

tool=$BUILD_DIR/tools/viewer-profile
probe=$BUILD_DIR/tools/png-probe
[[ -x "$tool" && -x "$probe" ]] || fail "viewer-profile or png-probe was not built"

# The landing page stands for the built-in viewer; its stored form shows the same fields.
"$tool" show http://g.co/cardboard > "$WORK/landing.txt" || fail "show of the landing URL failed"
for line in "vendor: Google, Inc." "model: Cardboard v1" "screenToLensDistance: 0.042" \
    "interLensDistance: 0.06" "leftEyeFovAngles: 40, 40, 40, 40" "distortionCoefficients: 0.441, 0.156" \
    "hasMagnet: true" "primaryButton: 1" "hasOwnExtensions: false"; do
    grep -qxF "$line" "$WORK/landing.txt" || fail "show: no line \"$line\""
done
shared=$WORK/storage/device/sdcard/Cardboard/current_device_params
"$tool" write http://g.co/cardboard "$shared" || fail "write failed"
[[ $(head -c 4 "$shared" | od -An -tx1 | tr -d ' ') == 35587a2b ]] || fail "write: no stored-form sentinel"
"$tool" show "$shared" | diff "$WORK/landing.txt" - || fail "show FILE differs from show URL"
url=$("$tool" url "$shared") || fail "url failed"
[[ $url == http://google.com/cardboard/cfg?p=* ]] || fail "url: $url"
"$tool" show "$url" | diff "$WORK/landing.txt" - || fail "the printed URL holds another profile"
# Bad input: a clear reason and status 1; a bad command line: status 2.
rc=0; "$tool" show http://example.com/cardboard/cfg?p=AAAA 2> "$WORK/bad.err" || rc=$?
[[ $rc == 1 ]] && grep -qF "Not recognized as a viewer URL" "$WORK/bad.err" || fail "show of a bad URL: $rc"
rc=0; "$tool" show "$WORK/none" 2> "$WORK/none.err" || rc=$?
[[ $rc == 1 ]] && grep -qF "Unable to read cardboard file: " "$WORK/none.err" || fail "show of no file: $rc"
rc=0; "$tool" frobnicate 2> /dev/null || rc=$?
[[ $rc == 2 ]] || fail "a bad command line gave $rc"

# A headless VR run on the default viewer reads the shared file; its lens layout follows the file's values.
vr_run() {  # NAME STORAGE [ARGS...]
    local name=$1 storage=$2
    shift 2
    run "$name" --headless --vr --viewer default --dpi 400 --storage "$storage" --size 1920x1080 --frames 12 \
        --param dir=demo/360_DEMO_MONO/ --log --dump "$WORK/$name" "$@"
    expect_rc "$name" 0
}
pixel() { "$probe" "$@" || fail "png-probe $*"; }
vr_run with "$WORK/storage"
expect_stderr with "Google VR Params: None, skipping"
if grep -qF "Unable to read cardboard file" "$WORK/with.err"; then fail "with: the shared file was not read"; fi
vr_run without "$WORK/empty"
expect_stderr without "Google VR Params: None, skipping"
expect_stderr without "Unable to read cardboard file: "
cmp -s "$WORK/with/frame-000011.png" "$WORK/without/frame-000011.png" && fail "the shared file changed nothing"
# The profile's lens leaves the top of the eye dark; the custom viewer's fills it.
[[ $(pixel "$WORK/with/frame-000011.png" 480 60) == "0 0 0" ]] || fail "with: the top of the left eye is lit"
read -r r g b <<< "$(pixel "$WORK/without/frame-000011.png" 480 60)"
(( r + g + b > 60 )) || fail "without: the top of the left eye is dark"

# A profile parsed by the script before start-up is the one in use, and the phone's is then not looked for.
echo "init profile parse http://g.co/cardboard" > "$WORK/parse.script"
vr_run parsed "$WORK/parsed-storage" --script "$WORK/parse.script"
[[ $(pixel "$WORK/parsed/frame-000011.png" 480 60) == "0 0 0" ]] || fail "parsed: not the landing viewer's lens"
[[ -s "$WORK/parsed-storage/current_device_params" ]] || fail "parsed: no app copy"
if grep -qF "Google VR Params" "$WORK/parsed.err"; then fail "parsed: the phone's profile was read too"; fi

# The service host is a setting: on another host the same URL is no profile.
echo "init profile parse http://google.com/cardboard/cfg?p=CgxHb29nbGUsIEluYy4SDENhcmRib2FyZCB2MR0xCCw9JY_CdT1YADUpXA89UAFgAQ" \
    > "$WORK/host.script"
run host --headless --frames 2 --storage "$WORK/host-storage" --profile-host 127.0.0.1:9 --script "$WORK/host.script"
expect_rc host 0
[[ ! -e "$WORK/host-storage/current_device_params" ]] || fail "host: a URL of another service was taken"
run badhost --headless --frames 2 --profile-host "a/b"
expect_rc badhost 2
expect_stderr badhost "--profile-host takes one HOST[:PORT] name"

# A bad kind of profile line is refused before anything runs.
echo "0 profile open http://g.co/cardboard" > "$WORK/badkind.script"
run badkind --headless --frames 2 --script "$WORK/badkind.script"
expect_rc badkind 2
expect_stderr badkind "profile takes parse or resolve"
