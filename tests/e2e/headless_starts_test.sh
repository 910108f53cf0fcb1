# Each kind of start runs headless to its last frame, exits 0 and prints the summary.
source "$(dirname "$0")/lib.sh" "$@"

run app --headless --size 1280x720 --frames 120
expect_rc app 0
expect_summary app 'frames=120 .*clock_ms=1983 size=1280x720'

run embedding --headless --size 640x480 --frames 30 --param lang=en --param bwin
expect_rc embedding 0
expect_summary embedding 'frames=30 .*size=640x480'

run direct --headless --size 800x600 --frames 10 --param dir=demo/360_T1/ --param deb --log
expect_rc direct 0
expect_summary direct 'frames=10 draws=10 .*size=800x600'

run invoked --headless --size 320x240 --frames 5 --system-lang tr --os-name Linux --dpi 160 tessaric://T1
expect_rc invoked 0
expect_summary invoked 'frames=5 draws=[0-9]+ clock_ms=66 size=320x240'

mkdir -p "$WORK/app-folder" "$WORK/card"
run folders --headless --size 100x100 --frames 3 --data "$WORK/app-folder" --storage "$WORK/store" \
    --card "$WORK/card" --content-hosts 127.0.0.1:9 --no-gpu --vr --viewer VIEWER_CARDBOARD
expect_rc folders 0
expect_summary folders 'frames=3 '
