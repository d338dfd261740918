#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/deps.sh play|test
set -euo pipefail

packages=(cmake make g++ pkg-config libncurses-dev)
if [ "${1:-play}" = test ]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang libclang-rt-14-dev)
  # The Windows cross-build and Wine to run its tests.
  packages+=(g++-mingw-w64-x86-64-posix wine wine64)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
