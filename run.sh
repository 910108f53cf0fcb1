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
for arg in "$@"; do
    if [[ "$arg" == "--headless" ]]; then headless=1; fi
done
if [[ $headless -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display. Run headless, for example:"
    printf '  ./run.sh --headless --size 1280x720 --frames 120 --log'
    if [[ $# -gt 0 ]]; then printf ' %q' "$@"; fi
    printf '\n'
    exit 0
fi
exec "$app" "$@"
