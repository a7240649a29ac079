#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing for those already present.
# With "checked" also what the checked builds of CI need (scripts/test.sh): the second compiler,
# its sanitizer and libFuzzer run-time libraries, and the symbolizer that puts names and lines
# into their reports.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-serialport-dev
  qt6-qpa-plugins libgl-dev libglx-dev libvulkan-dev
  sqlite3
)
[[ "${1:-}" == checked ]] && PACKAGES+=(clang-14 libclang-rt-14-dev llvm-14)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
