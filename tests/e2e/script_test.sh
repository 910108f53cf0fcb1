# Scripts: a good script runs (and its quit ends the run), a bad line exits 2 naming FILE:LINE before any
# frame runs, and lines past the last frame draw one warning.
source "$(dirname "$0")/lib.sh" "$@"

run good --headless --size 640x480 --frames 100 --script "$FIXTURES/quit_at_5.txt"
expect_rc good 0
expect_summary good 'frames=5 .*size=800x600'

run bad --headless --size 640x480 --frames 10 --script "$FIXTURES/bad_line_4.txt"
expect_rc bad 2
expect_stderr bad "$FIXTURES/bad_line_4.txt:4: unknown command \"teleport\""
[[ ! -s "$WORK/bad.out" ]] || fail "bad: a run started: $(cat "$WORK/bad.out")"

run missing --headless --frames 10 --script "$WORK/none.txt"
expect_rc missing 2
expect_stderr missing "$WORK/none.txt:0: cannot read the script"

run late --headless --frames 3 --script "$FIXTURES/quit_at_5.txt"
expect_rc late 0
expect_summary late 'frames=3 '
[[ $(grep -c "never run" "$WORK/late.err") == 1 ]] || fail "late: expected one warning"
