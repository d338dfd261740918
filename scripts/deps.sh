#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/deps.sh play|test
set -euo pipefail

packages=(cmake make g++ pkg-config libncurses-dev)
# Installed without the packages they recommend.
lean=()
if [ "${1:-play}" = test ]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang libclang-rt-14-dev)
  # The Windows cross-build and Wine to run its tests.
  packages+=(g++-mingw-w64-x86-64-posix wine wine64)
  # The Debian package and its checks: dependencies from the binaries, lintian,
  # the manual pages rendered.
  lean+=(dpkg-dev lintian man-db groff-base)
  # The aarch64 cross-build, its tests under qemu-user, and the target's ncurses
  # (with its C library) from Debian's arm64 packages beside the host's.
  lean+=(g++-aarch64-linux-gnu qemu-user libncurses-dev:arm64)
fi

missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
mapfile -t missing_packages < <(missing "${packages[@]}")
mapfile -t missing_lean < <(missing "${lean[@]}")
if [ $((${#missing_packages[@]} + ${#missing_lean[@]})) -gt 0 ]; then
  echo "Installing missing packages: ${missing_packages[*]} ${missing_lean[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if printf '%s\n' "${missing_lean[@]}" | grep -q ':arm64$' &&
    ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
  fi
  apt-get update -qq
  [ ${#missing_packages[@]} -eq 0 ] || apt-get install -y -qq "${missing_packages[@]}" >/dev/null
  [ ${#missing_lean[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${missing_lean[@]}" >/dev/null
fi
