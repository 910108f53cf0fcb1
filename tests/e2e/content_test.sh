# With every root inside the test's folder, a run writes nothing elsewhere, and without --content-hosts it
# opens no network connection. The runs are watched with strace (one trace file per thread); a run that is
# told to fetch over HTTP shows that the watch sees sockets.
source "$(dirname "$0")/lib.sh" "$@"

if ! strace -f -qq -o /dev/null true 2> /dev/null; then
    echo "SKIP: strace cannot trace here"
    exit 0
fi

traced() {  # NAME ARGS...: runs tessaric under strace, the traces in $WORK/NAME.trace.*
    local name=$1
    shift
    local rc=0
    # LeakSanitizer cannot run under ptrace; the other sanitizers still do.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -ff -qq -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,socket,connect \
        -o "$WORK/$name.trace" "$TESSARIC" "$@" > "$WORK/$name.out" 2> "$WORK/$name.err" || rc=$?
    echo "$rc" > "$WORK/$name.rc"
}

# No socket of the internet families.
expect_no_network() {  # NAME
    if grep -hE 'socket\((AF_INET|AF_INET6|PF_INET)' "$WORK/$1".trace.* > "$WORK/$1.sockets"; then
        cat "$WORK/$1.sockets" >&2
        fail "$1: opened a network socket"
    fi
}

# Every path that is written, made, renamed or removed lies inside $WORK (or is a device).
expect_writes_inside() {  # NAME
    grep -hE '^(open|openat|creat)\(.*(O_WRONLY|O_RDWR|O_CREAT)|^(mkdir|mkdirat|rename|renameat|renameat2|unlink|unlinkat)\(' \
        "$WORK/$1".trace.* | grep -oE '"[^"]*"' | tr -d '"' | sort -u > "$WORK/$1.written" || true
    local outside
    outside=$(grep -vE "^($WORK/|/dev/)" "$WORK/$1.written" || true)
    [[ -z "$outside" ]] || { echo "$outside" >&2; fail "$1: wrote outside the test's folder"; }
}

mkdir -p "$WORK/card"
traced menu --headless --size 320x240 --frames 30 --storage "$WORK/storage" --card "$WORK/card"
expect_rc menu 0
expect_summary menu 'frames=30 '
expect_no_network menu
expect_writes_inside menu

traced site --headless --size 320x240 --frames 20 --storage "$WORK/storage" --card "$WORK/card" \
    --param dir=demo/360_DEMO_MONO/ --param "bgr=file://$WORK/none.png"
expect_rc site 0
expect_no_network site
expect_writes_inside site

# The watch itself: a background picture over HTTP opens a socket (to a port that refuses).
traced fetch --headless --size 320x240 --frames 5 --storage "$WORK/storage" --param bwin \
    --param "bgr=http://127.0.0.1:9/bgr.png"
expect_rc fetch 0
grep -qhE 'socket\((AF_INET|PF_INET)' "$WORK"/fetch.trace.* || fail "fetch: the trace shows no socket"
expect_writes_inside fetch
