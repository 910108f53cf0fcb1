# Stored sites follow the storage setting: pressing SD card on the settings page moves the planted sites to
# the card's cache folder and leaves the thumbnails in the application storage; a crash between the aside
# rename and the swap is recovered by the next rescan; nothing outside the storage places is touched.
source "$(dirname "$0")/lib.sh" "$@"

plant() {  # ROOT NAME [MARKER]
    mkdir -p "$1/$2/tiles"
    printf 'level 0 of %s' "$2" > "$1/$2/1000.dat"
    printf 'tile of %s' "$2" > "$1/$2/tiles/4001.dat"
    [[ $# -lt 3 ]] || printf 'marker' > "$1/$2/$3"
}

sentinel=$WORK/sentinel
mkdir -p "$sentinel"
printf 'keep' > "$sentinel/keep.dat"
store=$WORK/store
card=$WORK/card
cardcache=$card/Android/data/com.brunvald.tessaric/cache
plant "$store" 360_E2E_A 3000.dat
plant "$store" 360_E2E_B 2000.dat
mkdir -p "$store/tn" && printf 'jpg' > "$store/tn/360_E2E_A.jpg"
printf 'not a site' > "$store/360_file"
ln -s "$sentinel" "$store/360_link"

cat > "$WORK/move.txt" << 'EOF2'
1 menu-path Settings
20 settings-press storage-card
21 settings-state
35 settings-state
EOF2
run move --headless --size 720x1280 --frames 40 --storage "$store" --card "$card" --script "$WORK/move.txt" --log
expect_rc move 0
if grep -q '^settings-state page=none' "$WORK/move.out"; then
    echo "relocation: skipped, the menu opened no settings page (its levels come with the content URLs)"
    exit 77
fi
grep -q '^settings-state page=general .*relocation=1' "$WORK/move.out" || { cat "$WORK/move.out" >&2; fail "move: no relocation under way"; }
grep '^settings-state ' "$WORK/move.out" | tail -n 1 | grep -q 'relocation=0 .*dialog=none' ||
    fail "move: the task did not end: $(tail -n 2 "$WORK/move.out")"
for site in 360_E2E_A 360_E2E_B; do
    [[ "$(cat "$cardcache/$site/tiles/4001.dat")" == "tile of $site" ]] || fail "move: $site is not on the card"
    [[ ! -e "$store/$site" ]] || fail "move: $site is still in the storage"
done
[[ -f "$store/tn/360_E2E_A.jpg" ]] || fail "move: the thumbnails left the storage"
[[ -f "$store/360_file" && -L "$store/360_link" ]] || fail "move: a file or link named like a site moved"
grep -qx 'STORAGE = card' "$store/localUrls" || fail "move: localUrls lacks STORAGE = card"
grep -qx '360_E2E_A' "$store/localUrls" || fail "move: localUrls does not list the moved site"
[[ "$(cat "$sentinel/keep.dat")" == keep && $(ls "$sentinel" | wc -l) == 1 ]] || fail "move: the sentinel changed"

# The next run finds the sites stored on the card.
cat > "$WORK/again.txt" << 'EOF2'
1 menu-path Settings
20 settings-press detail-normal
EOF2
run again --headless --size 720x1280 --frames 30 --storage "$store" --card "$card" --script "$WORK/again.txt"
expect_rc again 0
grep -qx '360_E2E_A' "$store/localUrls" || fail "again: the site on the card is not listed"

# A crash between the aside rename and the swap of a site that is on the card already.
store2=$WORK/store2
card2=$WORK/card2
plant "$store2" 360_E2E_C 3000.dat
plant "$card2/Android/data/com.brunvald.tessaric/cache" 360_E2E_C 3000.dat
printf 'old' > "$card2/Android/data/com.brunvald.tessaric/cache/360_E2E_C/old.dat"
cat > "$WORK/crash.txt" << 'EOF2'
1 menu-path Settings
20 fs-fault rename crash 2
20 settings-press storage-card
EOF2
run crash --headless --size 720x1280 --frames 40 --storage "$store2" --card "$card2" --script "$WORK/crash.txt"
expect_rc crash 70
cat > "$WORK/rescan.txt" << 'EOF2'
1 menu-path Settings
20 settings-press detail-normal
EOF2
run rescan --headless --size 720x1280 --frames 30 --storage "$store2" --card "$card2" --script "$WORK/rescan.txt"
expect_rc rescan 0
[[ -z "$(find "$WORK/store2" "$WORK/card2" -name '.tessaric-move.*')" ]] || fail "rescan: a reserved name is left"
whole=0
for place in "$store2" "$card2/Android/data/com.brunvald.tessaric/cache"; do
    [[ -f "$place/360_E2E_C/3000.dat" && "$(cat "$place/360_E2E_C/tiles/4001.dat")" == "tile of 360_E2E_C" ]] &&
        whole=$((whole + 1))
done
[[ $whole -ge 1 ]] || fail "rescan: the site is whole nowhere"
[[ "$(cat "$sentinel/keep.dat")" == keep ]] || fail "the sentinel changed"
echo "relocation: ok"
