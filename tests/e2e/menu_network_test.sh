# The menu against a content server on 127.0.0.1: an application folder without installed thumbnails fetches
# them once, stores them and shows them; the next run on the same storage reads the stored copies and asks
# nothing. The reachability probe's answer is logged and marks the sites that are not stored. Without hosts a
# demo site opens from the menu.
source "$(dirname "$0")/lib.sh" "$@"
export no_proxy="*" NO_PROXY="*"

probe=$BUILD_DIR/tools/frame-probe
[[ -x "$probe" ]] || fail "frame-probe was not built"

# The server holds the demo thumbnails; the runs' application folder has the catalogue and no pictures.
mkdir -p "$WORK/served/plume-mobile" "$WORK/app/data"
cp -r "$BUILD_DIR/app/data/tn" "$BUILD_DIR/app/data/tn-main" "$WORK/served/plume-mobile/"
cp "$BUILD_DIR/app/data/all.dat" "$WORK/app/data/"
cp "$BUILD_DIR/app/Tessaric_assets.pak" "$WORK/app/"

# Serves the folder and logs each request as "METHOD PATH"; the second port refuses.
python3 - "$WORK/served" "$WORK/ports" "$WORK/requests.log" > "$WORK/server.out" 2>&1 << 'PY' &
import functools, http.server, os, socket, sys

class Server(http.server.ThreadingHTTPServer):
    # The menu asks for a screenful of thumbnails at once; a short backlog would delay some by a SYN retry.
    request_queue_size = 64

class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        with open(sys.argv[3], "a") as log:
            log.write(f"{self.command} {self.path}\n")

# Bound and never listening: it refuses connections, and no other server can take it meanwhile.
closed = socket.socket()
closed.bind(("127.0.0.1", 0))
refused = closed.getsockname()[1]
server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
with open(sys.argv[2] + ".tmp", "w") as ports:
    ports.write(f"{server.server_address[1]} {refused}\n")
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
PY
server=$!
trap 'kill "$server" 2> /dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do [[ -s "$WORK/ports" ]] && break; sleep 0.1; done
[[ -s "$WORK/ports" ]] || fail "the test server did not start: $(cat "$WORK/server.out")"
read -r port refused < "$WORK/ports"
touch "$WORK/requests.log"

# A new file goes to the documents cache first when there is no memory card.
stored=$XDG_DOCUMENTS_DIR/tessaric/cache
sites=(tn/360_DEMO_A.jpg tn/360_DEMO_MONO.jpg tn/360_DEMO_PAIR.jpg)

# served_run NAME FRAMES PATH-FRAME PROBE-URL [ARGS...]: the main menu, then from PATH-FRAME the country level
# with the three demo sites, against the server and on one storage.
served_run() {
    local name=$1 frames=$2 at=$3 probe_url=$4
    shift 4
    printf '%s menu-path Countries|Türkiye\n%s menu-state\n' "$at" $((frames - 2)) > "$WORK/$name.txt"
    run "$name" --headless --size 1080x1920 --frames "$frames" --data "$WORK/app" --storage "$WORK/storage" \
        --content-hosts "127.0.0.1:$port" --probe-url "$probe_url" --script "$WORK/$name.txt" --log "$@"
    expect_rc "$name" 0
    expect_summary "$name" "frames=$frames "
    grep -q '^menu-state level=2 items=3 ' "$WORK/$name.out" || fail "$name: the country level is not shown"
}

# The main menu shows a while first, so that its tiles' pictures arrive while they are drawn: one that
# arrives for a tile no longer shown is decoded, and stored, only when the tile is shown again.
served_run first 100 40 "http://127.0.0.1:$port/"
grep -qx "HEAD /" "$WORK/requests.log" || fail "first: the probe was not sent"
expect_stderr first "Network probe: reached"
for name in "${sites[@]}" tn-main/cami-hd.jpg tn-main/saray-hd.jpg; do
    [[ $(grep -cx "GET /plume-mobile/$name" "$WORK/requests.log") == 1 ]] ||
        { cat "$WORK/requests.log" >&2; fail "first: $name was not asked for once"; }
    cmp -s "$WORK/served/plume-mobile/$name" "$stored/$name" || fail "first: $name is not stored in $stored"
done
(cd "$stored" && find tn tn-main -type f | sort) > "$WORK/first.stored"

# The same storage again, offline by a probe that is refused: no stored thumbnail is asked for (normally
# nothing is), the stored pictures are shown, and the sites, none of them stored, get red titles.
cp "$WORK/requests.log" "$WORK/first.requests"
served_run second 60 20 "http://127.0.0.1:$refused/" --dump "$WORK/second"
expect_stderr second "Network probe: not reached"
tail -n +$(($(wc -l < "$WORK/first.requests") + 1)) "$WORK/requests.log" | sed -n 's|^GET /plume-mobile/||p' |
    sort > "$WORK/second.asked"
again=$(comm -12 "$WORK/second.asked" "$WORK/first.stored")
[[ -z "$again" ]] || fail "second: stored thumbnails were asked for again: $again"
last=$WORK/second/frame-000059.png
# Each site tile's picture region (mean colour, detail), then its title's mean colour.
while read -r colour detail _; do
    [[ ${detail%.*} -ge 3 ]] || fail "second: a site tile shows no picture ($colour $detail)"
done < <("$probe" "$last" 56 200 180 170 318 200 180 170 580 200 180 170)
while read -r colour _; do
    r=$((16#${colour:0:2})) g=$((16#${colour:2:2}))
    ((r > 0x20 && g < 8)) || fail "second: a site title is not red ($colour)"
done < <("$probe" "$last" 60 400 160 25 330 400 150 25 590 400 160 25)

# Without hosts every demo site is stored: the mono demo opens from its category and shows its start view
# (label 45 ahead: sector 14 left of the centre, 15 right of it).
printf '1 menu-path Müze|DEMO_SITE_MONO\n78 menu-state\n' > "$WORK/open.txt"
run open --headless --size 640x360 --frames 80 --storage "$WORK/open-storage" --script "$WORK/open.txt" \
    --dump "$WORK/open"
expect_rc open 0
grep -q '^menu-state level=2 items=1 selected=0 .* leafOpen=1 ' "$WORK/open.out" ||
    fail "open: the site was not chosen: $(grep '^menu-state' "$WORK/open.out")"
for point in "250 14" "382 15"; do
    read -r x sector <<< "$point"
    got=$("$probe" "$WORK/open/frame-000079.png" "$x" 100 8 8)
    [[ $(awk '{print $3}' <<< "$got") == "$sector" && $(awk '{print $4}' <<< "$got") -le 30 ]] ||
        fail "open: at $x,100 \"$got\", expected sector $sector"
done
echo "menu network: ok"
