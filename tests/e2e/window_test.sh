# One window run under a virtual X display: 30 frames, exit 0, the window's size in the summary.
source "$(dirname "$0")/lib.sh" "$@"

command -v xvfb-run > /dev/null || fail "xvfb-run is missing (package xvfb)"
rc=0
xvfb-run -a "$TESSARIC" --frames 30 > "$WORK/window.out" 2> "$WORK/window.err" || rc=$?
echo "$rc" > "$WORK/window.rc"
expect_rc window 0
expect_summary window 'frames=30 .*size=1280x720'
