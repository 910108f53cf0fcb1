#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the app on the demo content that ships with it.
# Arguments are passed to tessaric (see README.md).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARIC_TESTS=OFF -DTESSARIC_BENCH=OFF > /dev/null
cmake --build build/release -j "$(nproc)"
app=build/release/app/tessaric
headless=0
suggested=(--headless)
for arg in "$@"; do
    if [[ "$arg" == "--headless" ]]; then headless=1; fi
done
if [[ $headless -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    # The same run without a display: the given arguments, with a size and a frame count when they lack one.
    [[ " $* " == *" --size "* ]] || suggested+=(--size 1280x720)
    [[ " $* " == *" --frames "* ]] || suggested+=(--frames 120)
    [[ $# -gt 0 ]] || suggested+=(--log)
    echo "No display. Run headless, for example:"
    printf '  ./run.sh'
    printf ' %q' "${suggested[@]}" "$@"
    printf '\n'
    exit 0
fi
exec "$app" "$@"
