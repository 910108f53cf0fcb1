#!/usr/bin/env bash
# The clang fuzz build: configures build/fuzz with -fsanitize=fuzzer,address,undefined, builds every target of
# tests/fuzz/ (<name>_fuzz.cpp) and runs each briefly on a copy of its seed corpus (<name>_seeds/), so that
# inputs found on the way never land in the tree. FUZZ_SECONDS sets the time per target (default 5, and 30 for
# the site stream parser, whose input reaches the most code).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds_for() {
    case $1 in
        site_stream) echo "${FUZZ_SECONDS:-30}" ;;
        *) echo "${FUZZ_SECONDS:-5}" ;;
    esac
}
shopt -s nullglob
sources=(tests/fuzz/*_fuzz.cpp)
if [[ ${#sources[@]} -eq 0 ]]; then
    echo "fuzz: no targets in tests/fuzz/"
    exit 0
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARIC_FUZZ=ON -DTESSARIC_BENCH=OFF > /dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz_targets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for source in "${sources[@]}"; do
    name=$(basename "$source" .cpp)
    base=${name%_fuzz}
    corpus=build/fuzz/corpus/$base
    artifacts=build/fuzz/artifacts/$base
    rm -rf "$corpus"
    mkdir -p "$corpus" "$artifacts"
    inputs=("$corpus")
    [[ -d tests/fuzz/${base}_seeds ]] && inputs+=("tests/fuzz/${base}_seeds")
    log=build/fuzz/$name.log
    seconds=$(seconds_for "$base")
    if build/fuzz/tests/fuzz/$name -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "${inputs[@]}" > "$log" 2>&1; then
        echo "fuzz: $name ran ${seconds} s: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo '?') runs"
    else
        echo "fuzz: $name failed (log $log, inputs in $artifacts/):" >&2
        tail -n 40 "$log" >&2
        status=1
    fi
done
exit $status
