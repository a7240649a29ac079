#!/usr/bin/env bash
# The test command (CI runs it): installs what is missing, builds the project twice, both with
# every warning an error, and runs every test offscreen.
#  1. build-asan/: clang with AddressSanitizer and UndefinedBehaviorSanitizer; the whole suite runs
#     here, and the first report of either stops its test program (and fails the run).
#  2. build-gcc/: GCC, unoptimised and without debug information (a build that checks the code
#     under the second compiler, kept cheap); the fuzz targets' inputs are replayed here too.
# Arguments go to the ctest of the whole suite. The program a user starts (scripts/run.sh) is the
# ordinary optimised build in build/ (scripts/build.sh), where `ctest --test-dir build` runs the
# suite the quick way while working.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh checked
# The two builds take about 2 GB; a full disk otherwise shows only as a
# compiler or linker failure somewhere in the middle.
free_kb="$(df -Pk . | awk 'NR == 2 { print $4 }')"
if [[ "$free_kb" =~ ^[0-9]+$ ]] && (( free_kb < 3 * 1024 * 1024 )); then
  echo "test.sh: only $((free_kb / 1024)) MB free here; the two builds need about 2 GB" >&2
fi
GENERATOR=()
command -v ninja >/dev/null && GENERATOR=(-G Ninja)
JOBS="$(nproc)"

configure() {
  local dir="$1"
  shift
  [[ -f "$dir/CMakeCache.txt" ]] || cmake -S . -B "$dir" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Debug -DWXA_WERROR=ON "$@"
}

configure build-gcc -DCMAKE_CXX_COMPILER=g++ "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0"
cmake --build build-gcc --parallel "$JOBS"

configure build-asan -DCMAKE_CXX_COMPILER=clang++-14 -DWXA_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only"
cmake --build build-asan --parallel "$JOBS"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-gcc --output-on-failure --parallel "$JOBS" -L fuzz
ctest --test-dir build-asan --output-on-failure --parallel "$JOBS" "$@"
