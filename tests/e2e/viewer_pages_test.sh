# The viewer pages through the app: the "Viewers" tile opens the viewer list (the settings page, custom, scan,
# the 35 models and "INFO" on a desktop without camera or gyroscope), and its first entry the viewer-settings
# page with its 12 rows, their value texts in the units of their kind.
source "$(dirname "$0")/lib.sh" "$@"

printf '1 menu-path Viewers\n60 viewer-list\n61 viewer-state\n' > "$WORK/list.txt"
run list --headless --size 720x1280 --frames 70 --storage "$WORK/store" --script "$WORK/list.txt"
expect_rc list 0
expect_summary list
ids=$(sed -n 's/^viewer-list [0-9]* itemId=\([^ ]*\) .*/\1/p' "$WORK/list.out")
[[ $(wc -l <<< "$ids") == 39 ]] || fail "list: $(wc -l <<< "$ids") entries, expected 39: $ids"
[[ "$(head -n 3 <<< "$ids" | tr '\n' ' ')" == "Settings othervr scan_qr " ]] || fail "list: the first entries are $(head -n 3 <<< "$ids" | tr '\n' ' ')"
[[ "$(tail -n 1 <<< "$ids")" == INFO ]] || fail "list: the last entry is $(tail -n 1 <<< "$ids")"
grep -q '^viewer-list [0-9]* itemId=cardboard2 title="Cardboard V2"' "$WORK/list.out" || fail "list: no Cardboard V2 entry"
grep -q '^viewer-state currentViewer=.* adjustedParameter=none dialog="none" qrScanning=0 ' "$WORK/list.out" ||
    fail "list: viewer-state: $(grep '^viewer-state' "$WORK/list.out")"

printf '1 menu-path Viewers|Settings\n80 viewer-list\n' > "$WORK/page.txt"
run page --headless --size 720x1280 --frames 90 --storage "$WORK/store" --script "$WORK/page.txt"
expect_rc page 0
rows=$(grep -c '^viewer-list ' "$WORK/page.out")
[[ $rows == 12 ]] || { cat "$WORK/page.out" >&2; fail "page: $rows rows, expected 12"; }
grep -q '^viewer-list 0 itemId=VIEWER_SCREEN_SIZE .*detail="[0-9.]*""' "$WORK/page.out" || fail "page: no screen size in inches first"
grep -q '^viewer-list [0-9]* itemId=VIEWER_LENS_SEPARATION .*detail="[0-9.]* mm"' "$WORK/page.out" || fail "page: no lens separation in mm"
grep -q '^viewer-list 11 itemId=INFO ' "$WORK/page.out" || fail "page: INFO is not the last row"
echo "viewer pages: ok"
