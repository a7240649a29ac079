#!/usr/bin/env bash
# Installs what is missing, builds, and runs all tests (offscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${WXA_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" "$@"
