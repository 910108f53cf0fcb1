# The web embedding: a page host listening on a Unix socket in the test's folder sends the page's calls, a
# bad line among them, reads what the app calls, then closes its end while the run goes on. Without a host
# the run does not start.
source "$(dirname "$0")/lib.sh" "$@"

socket=$WORK/page.sock
cat > "$WORK/host.py" <<'PY'
import socket, sys, time
path, received = sys.argv[1], sys.argv[2]
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(1)
print("listening", flush=True)
server.settimeout(30)
conn, _ = server.accept()
conn.sendall(b'{"callback":"SetSpotBackgroundCoord","args":[10,20,300,200,false]}\n'
             b'{"callback":"SendToPlume","args":["demo/360_DEMO_A/",true]}\n'
             b'{not json\n'
             b'{"callback":"SendToPlume","args":["demo/360_DEMO_A/",false]}\n')
conn.settimeout(30)
data = b""
while b"SetPlumeMode" not in data:
    chunk = conn.recv(65536)
    if not chunk:
        break
    data += chunk
open(received, "wb").write(data)
conn.close()
PY
python3 "$WORK/host.py" "$socket" "$WORK/received" > "$WORK/host.out" 2>&1 &
host=$!
for _ in $(seq 100); do grep -q listening "$WORK/host.out" 2> /dev/null && break; sleep 0.05; done
run embedded --headless --size 640x480 --frames 120 --log --param lang=en --page-bridge "unix:$socket"
wait "$host" || fail "the page host failed: $(cat "$WORK/host.out")"
expect_rc embedded 0
expect_summary embedded 'frames=120 '
grep -q '"call":"SetPlumeMode","args":\[false\]' "$WORK/received" || fail "the host got no SetPlumeMode: $(cat "$WORK/received")"
expect_stderr embedded 'Page call; {"call":"SetPlumeMode","args":[false]}'
expect_stderr embedded 'Page bridge: line not JSON'
expect_stderr embedded 'Page bridge: the page is gone'

run nohost --headless --frames 5 --page-bridge "unix:$WORK/none.sock"
expect_rc nohost 1
expect_stderr nohost "cannot reach the page bridge"
[[ ! -s "$WORK/nohost.out" ]] || fail "nohost: a run started"

run badoption --headless --frames 5 --page-bridge "tcp:1234"
expect_rc badoption 2

echo "page bridge: ok"
