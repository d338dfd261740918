#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing,
# and for the web page the npm packages of package-lock.json (npm ci).
# Usage: scripts/deps.sh play|web|plot|test
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-play}
packages=(cmake make g++ pkg-config libncurses-dev)
# Installed without the packages they recommend.
lean=()
if [ "$mode" = web ] || [ "$mode" = test ]; then
  # The web page: emscripten and the JavaScript parser its tools use, node
  # and npm for the terminal (xterm.js), python3 to serve the page.
  packages+=(emscripten node-acorn python3)
  # A node and npm of another origin (nodejs of NodeSource brings npm with it) will do.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
if [ "$mode" = plot ] || [ "$mode" = test ]; then
  # The picture of a sweep (scripts/plot_sweep.sh), without X.
  packages+=(gnuplot-nox)
fi
if [ "$mode" = test ]; then
  # A sweep spread over ssh by GNU parallel: an ssh server of the test's own on
  # the loopback address, and parallel to run the shards through it.
  packages+=(openssh-server parallel)
  # The page's tests in a real browser.
  packages+=(chromium)
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang libclang-rt-14-dev)
  # The style checks: the formatter and the static analyser (run-clang-tidy).
  packages+=(clang-format clang-tidy)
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

# The web page's terminal, and puppeteer-core for the browser tests: exactly
# the versions of package-lock.json, installed again only when it changes.
if [ "$mode" = web ] || [ "$mode" = test ]; then
  lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
  if [ "$(cat node_modules/.installed-lock-sum 2>/dev/null)" != "$lock_sum" ]; then
    npm ci --no-audit --no-fund --loglevel=error
    echo "$lock_sum" >node_modules/.installed-lock-sum
  fi
fi
