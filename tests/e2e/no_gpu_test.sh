# Without the GPU the 2D display presents every frame, and --dump writes each of them at the stage's size.
source "$(dirname "$0")/lib.sh" "$@"

# png_size FILE: the width and height from the PNG header.
png_size() {
    local bytes
    read -r -a bytes <<< "$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) |
        (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

for start in menu direct; do
    args=()
    [[ $start == direct ]] && args=(--param dir=demo/360_T1/)
    run "$start" --no-gpu --headless --size 640x360 --frames 2 --dump "$WORK/$start" "${args[@]}"
    expect_rc "$start" 0
    expect_summary "$start" 'frames=2 '
    for frame in 000000 000001; do
        file="$WORK/$start/frame-$frame.png"
        [[ -f $file ]] || fail "$start: frame $frame not written"
        [[ $(png_size "$file") == 640x360 ]] || fail "$start: frame $frame is $(png_size "$file")"
    done
    [[ $(find "$WORK/$start" -name '*.png' | wc -l) == 2 ]] || fail "$start: not one file per frame"
    ! grep -q "cannot be dumped" "$WORK/$start.err" || fail "$start: said it cannot dump"
done
