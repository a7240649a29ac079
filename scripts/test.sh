#!/usr/bin/env bash
# Installs what is missing, builds the ordinary program with its tests (build/), and runs every
# test offscreen, the fuzz targets' seeds and regressions included. The checked builds (clang
# with the sanitizers, GCC unoptimised, warnings as errors) are scripts/test-checked.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${WXA_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" "$@"
