# The hand-off to the phone's own VR view, headless: with --vr --viewer daydream_mode the first frame hands
# off (the GPU context goes, nothing more is drawn); once the app is in the background it runs at 1 frame per
# second and ends by itself 3 frames after the settings file changes. Without the change it runs to --frames;
# an extension that refuses the hand-off leaves the app drawing on the flat screen.
source "$(dirname "$0")/lib.sh" "$@"

phone_run() {  # NAME SCRIPT-LINES...
    local name=$1
    shift
    printf '%s\n' "init ext vrservice 1" "init ext api 26" "$@" > "$WORK/$name.txt"
    run "$name" --headless --size 640x360 --frames 60 --vr --viewer daydream_mode \
        --param dir=demo/360_DEMO_MONO/ --script "$WORK/$name.txt"
    expect_rc "$name" 0
}

summary_field() {  # NAME FIELD
    tail -n 1 "$WORK/$1.out" | tr ' ' '\n' | sed -n "s/^$2=//p"
}

phone_run handoff "init ext daydream started" "10 focus out" "20 settings-file touch"
expect_summary handoff 'draws=0 '
# The touch after frame 20 is seen on frame 21; the exit comes on the third inactive frame after it.
frames=$(summary_field handoff frames)
(( frames == 24 )) || fail "handoff: ended after $frames frames, expected 24"
# Frames 11 to 24 at one per second.
clock=$(summary_field handoff clock_ms)
(( clock >= 12000 && clock < 14500 )) || fail "handoff: clock at $clock ms"

phone_run waiting "init ext daydream started" "10 focus out"
expect_summary waiting 'frames=60 draws=0 '
clock=$(summary_field waiting clock_ms)
(( clock >= 49000 )) || fail "waiting: clock at $clock ms, not 1 frame per second in the background"

phone_run refused "init ext null TessaricDaydream"
expect_summary refused 'frames=60 draws=60 '
clock=$(summary_field refused clock_ms)
(( clock < 2000 )) || fail "refused: clock at $clock ms"
echo "PASS"
