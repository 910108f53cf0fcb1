# --log sends log lines to stderr: an invalid invocation URL is ignored and logged.
source "$(dirname "$0")/lib.sh" "$@"

run invalid --headless --size 320x240 --frames 3 --log 'tessaric://../../etc/passwd'
expect_rc invalid 0
expect_summary invalid 'frames=3 '
expect_stderr invalid 'Invalid invocation URL; tessaric://../../etc/passwd'

run quiet --headless --size 320x240 --frames 3 'tessaric://../../etc/passwd'
expect_rc quiet 0
if grep -qF 'Invalid invocation URL' "$WORK/quiet.err"; then fail "quiet: logged without --log"; fi
