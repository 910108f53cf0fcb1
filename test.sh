#!/usr/bin/env bash
# Installs what is missing, builds the test and sanitizer builds, and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=${TESSARIC_JOBS:-$(nproc)}  # several checkouts building on one machine share the cores
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

configure() {  # dir, extra cmake options
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DTESSARIC_WERROR=ON "$@" > /dev/null
}

configure build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
configure build/asan -DCMAKE_BUILD_TYPE=Debug -DTESSARIC_SANITIZE=ON -DTESSARIC_BENCH=OFF
cmake --build build/test -j "$jobs"
cmake --build build/asan -j "$jobs"

status=0
(cd build/test && ctest --output-on-failure -j "$jobs") || status=1
(cd build/asan && ctest --output-on-failure -j "$jobs") || status=1
if [[ -x scripts/fuzz.sh ]]; then
    ./scripts/fuzz.sh || status=1
fi
exit $status
