#!/usr/bin/env bash
# Installs what is missing, builds the program and the databases beside it
# (no test program), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh wxa
exec "${WXA_BUILD_DIR:-build}/bin/wxa" "$@"
