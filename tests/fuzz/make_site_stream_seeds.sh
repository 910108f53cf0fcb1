#!/usr/bin/env bash
# Writes the site stream parser's fuzz seeds into site_stream_seeds/ from files that the fixture tool makes:
# level, tile and item files of small sites and the tool's broken variants. Each seed is a chunk choice (a
# count byte and that many chunk-size bytes, see site_stream_fuzz.cpp) followed by one file.
# Usage: make_site_stream_seeds.sh PATH/TO/tessaric-site
# Run it again only to change the seeds; the tests replay the files as committed.
set -euo pipefail
tool=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
out=$here/site_stream_seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"

small=(--flat --tile-pixels 8 --titles "Küçük;Small;صغير")
# seed NAME CHUNK_BYTES FILE: CHUNK_BYTES as printf escapes, the first being the count byte.
seed() {
    printf "$2" > "$out/$1"
    cat "$3" >> "$out/$1"
}

"$tool" pack --id MONO --out "$work" "${small[@]}" --levels 3 --start-view 92,10,60 --flag 32 \
    --map-name GROUP --logo --mask-below -70 > /dev/null
"$tool" pack --id PAIR --out "$work" "${small[@]}" --stereo --segments 48 --levels 2 --stereo-shift 150 \
    --flag 512 --flag 1024 > /dev/null
mono=$work/360_MONO
seed mono-1000-whole '\x00\xff' "$mono/1000.dat"
seed mono-1000-small-chunks '\x02\x00\x03\x09' "$mono/1000.dat"
seed mono-2000 '\x01\x10\x40' "$mono/2000.dat"
seed mono-3000-as-level-1 '\x84\x20' "$mono/3000.dat"
seed mono-tile '\x04\x05' "$mono/2001.dat"
seed mono-logo-pair '\x00\x30' "$mono/2999.dat"
seed pair-1000 '\x01\x07\xff' "$work/360_PAIR_STEREO/1000.dat"

broken() {  # NAME VARIANT [FILE AT]
    local name=$1 variant=$2
    shift 2
    local args=()
    [[ $# -eq 2 ]] && args=(--file "$1" --at "$2")
    "$tool" break "$variant" --id BROKEN --out "$work/broken-$name" "${small[@]}" --levels 3 "${args[@]}" \
        > /dev/null
    seed "broken-$name" '\x00\x40' "$work/broken-$name/360_BROKEN/${1:-1000.dat}"
}
broken cut-in-titles truncate 1000.dat 12
broken cut-in-records truncate 1000.dat 3000
broken cut-level-file truncate 2000.dat 500
for variant in negative-jpeg-size oversized-jpeg-size negative-header-size level-count-0 level-count-1000 \
    segments-0 segments-25 tile-pixels-0 title-length-200 map-name-dotdot not-found-page; do
    broken "$variant" "$variant"
done
ls "$out" | wc -l
