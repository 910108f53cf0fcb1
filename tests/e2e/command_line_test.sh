# Bad command lines exit 2 with the reason and the usage, before anything runs; --help exits 0.
source "$(dirname "$0")/lib.sh" "$@"

check_bad() {  # NAME REASON ARGS...
    expect_refused "$@"
    expect_stderr "$1" "Usage: tessaric"
}

check_bad unknown "unknown option --nope" --nope
check_bad noframes "--headless needs --frames N" --headless
check_bad size "--size must be WIDTHxHEIGHT" --headless --frames 1 --size 0x0
check_bad frames "--frames must be a whole number" --headless --frames 1.5
check_bad dpi "--dpi must be a positive number" --headless --frames 1 --dpi -1
check_bad param "--param needs a non-empty NAME" --headless --frames 1 --param =x
check_bad two "only one invocation URL" --headless --frames 1 tessaric://A tessaric://B
check_bad stats "--stats-url takes an http:// or https:// address of a folder" --headless --frames 1 --stats-url "http://u:p@127.0.0.1/cgi-bin/"

run help --help
expect_rc help 0
grep -qF -- "--headless" "$WORK/help.out" || fail "help: no usage on stdout"

# No place for the application storage: start-up fails with a clear error.
rc=0
env -u HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_DOCUMENTS_DIR "$TESSARIC" --headless --frames 1 \
    > "$WORK/noroot.out" 2> "$WORK/noroot.err" || rc=$?
[[ $rc == 1 ]] || fail "noroot: exit status $rc, expected 1"
expect_stderr noroot "cannot place the storage"

# No display for a window run: exit 1 with the reason and a hint to run headless.
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$TESSARIC" --frames 1 > "$WORK/nowindow.out" \
    2> "$WORK/nowindow.err" || rc=$?
[[ $rc == 1 ]] || fail "nowindow: exit status $rc, expected 1"
expect_stderr nowindow "cannot open a window"
expect_stderr nowindow "--headless"

# --dump is checked and created; until frames can be read back the run says so once and goes on.
run dump --headless --frames 4 --dump "$WORK/frames/deep"
expect_rc dump 0
[[ -d "$WORK/frames/deep" ]] || fail "dump: folder not created"
[[ $(grep -c "cannot be dumped" "$WORK/dump.err") -le 1 ]] || fail "dump: said more than once"
touch "$WORK/plainfile"
run dumpfile --headless --frames 1 --dump "$WORK/plainfile"
expect_rc dumpfile 2
expect_stderr dumpfile "is not a folder"
