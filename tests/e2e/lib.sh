# Shared helpers of the end-to-end tests. Each test is run as: bash TEST.sh TESSARIC_BINARY BUILD_DIR
set -euo pipefail
TESSARIC=${1:?usage: TEST.sh TESSARIC_BINARY BUILD_DIR}
BUILD_DIR=${2:?usage: TEST.sh TESSARIC_BINARY BUILD_DIR}
FIXTURES=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/fixtures
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tessaric-e2e.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# Every run keeps its files inside the test's own folder.
export HOME=$WORK/home
export XDG_DATA_HOME=$WORK/data XDG_CACHE_HOME=$WORK/cache XDG_DOCUMENTS_DIR=$WORK/documents
mkdir -p "$HOME"
# Content servers in tests are on 127.0.0.1, never reached through a proxy.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY all_proxy
# The app draws on Mesa's driver threads as the GL test binaries do: in the sanitizer build LeakSanitizer's
# tracer must not walk their dynamic TLS (tests/support/GpuTestSupport.cpp), or it can crash at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}intercept_tls_get_addr=0"
SUMMARY_RE='^summary frames=[0-9]+ draws=[0-9]+ clock_ms=[0-9]+ size=[0-9]+x[0-9]+$'

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# run NAME ARGS...: runs tessaric, keeping stdout, stderr and the exit status in $WORK/NAME.{out,err,rc}.
run() {
    local name=$1
    shift
    local rc=0
    "$TESSARIC" "$@" > "$WORK/$name.out" 2> "$WORK/$name.err" || rc=$?
    echo "$rc" > "$WORK/$name.rc"
}

expect_rc() {  # NAME STATUS
    local got
    got=$(cat "$WORK/$1.rc")
    [[ "$got" == "$2" ]] || { cat "$WORK/$1.err" >&2; fail "$1: exit status $got, expected $2"; }
}

expect_summary() {  # NAME [PATTERN]
    local line
    line=$(tail -n 1 "$WORK/$1.out")
    [[ "$line" =~ $SUMMARY_RE ]] || fail "$1: no summary line, got: $line"
    if [[ $# -ge 2 ]]; then
        [[ "$line" =~ $2 ]] || fail "$1: summary \"$line\" does not match $2"
    fi
}

expect_stderr() {  # NAME FIXED-TEXT
    grep -qF -- "$2" "$WORK/$1.err" || { cat "$WORK/$1.err" >&2; fail "$1: stderr lacks \"$2\""; }
}

# expect_refused NAME REASON ARGS...: tessaric exits 2 with the reason on stderr, having run nothing.
expect_refused() {
    local name=$1 reason=$2
    shift 2
    run "$name" "$@"
    expect_rc "$name" 2
    expect_stderr "$name" "$reason"
    [[ ! -s "$WORK/$name.out" ]] || fail "$name: something ran"
}
