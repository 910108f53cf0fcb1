# The window stage's input and cursor under a virtual X display: the platform tests that feed SDL's queue.
source "$(dirname "$0")/lib.sh" "$@"

command -v xvfb-run > /dev/null || fail "xvfb-run is missing (package xvfb)"
tests=$BUILD_DIR/tests/test_platform
[[ -x "$tests" ]] || fail "test_platform was not built"
rc=0
TESSARIC_WINDOW_TESTS=1 xvfb-run -a "$tests" --gtest_filter='WindowStageTest.*' > "$WORK/window.out" 2>&1 || rc=$?
[[ $rc == 0 ]] || { cat "$WORK/window.out" >&2; fail "the window stage tests failed"; }
grep -q '^\[  PASSED  \] 5 tests' "$WORK/window.out" || { cat "$WORK/window.out" >&2; fail "not all five ran"; }
