#!/usr/bin/env bash
# Builds everything and runs every test: optimised with GCC, then a sweep
# spread over ssh, the Debian package, the web page (emscripten, node and headless chromium), under
# ThreadSanitizer, under AddressSanitizer and UndefinedBehaviorSanitizer with
# clang, the fuzzer, and the aarch64 and Windows cross-builds with their
# tests under qemu-user and Wine. Each stage's time is listed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

# stage NAME: ends the stage before (its time is kept) and begins NAME.
stage_name=""
stage_start=$SECONDS
stage_times=()
stage() {
  if [ -n "$stage_name" ]; then
    stage_times+=("$(printf '%5d s  %s' $((SECONDS - stage_start)) "$stage_name")")
  fi
  stage_name=$1
  stage_start=$SECONDS
  [ -z "$1" ] || echo "== $1"
}
stage_summary() {
  local status=$?
  stage ""
  echo "== stage times"
  printf '%s\n' "${stage_times[@]}"
  echo "$(printf '%5d s' "$SECONDS")  in all$([ "$status" -eq 0 ] || echo ", stopped by a failure")"
}
trap stage_summary EXIT

stage "release build (GCC)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTMGUESS_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
stage "style: clang-format and clang-tidy"
# src/ as .clang-format and .clang-tidy have it. clang-tidy reads the compile
# commands of a clang tree that is only configured (no header is generated),
# so the flags are clang's, the vector kernels' target attributes included.
mapfile -t sources < <(find src -name '*.h' -o -name '*.cpp')
clang-format --dry-run -Werror "${sources[@]}"
cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
run-clang-tidy -p build-tidy -j"$jobs" -quiet "$PWD/src/"
stage "release tests"
ctest --test-dir build --output-on-failure -j"$jobs"

# ---- a sweep over ssh, and its picture --------------------------------------
# tmguess-batch sweep spread over two computers by GNU parallel, both on this
# one: an ssh server of the test's own on 127.0.0.1 and 127.0.0.2, started and
# stopped by scripts/sweep_ssh_test.sh; the shards' lines merged must be a
# one-computer sweep's. Then the README's picture drawn again from its sweep's
# lines with gnuplot. About 5 s.
stage "sweep over ssh (GNU parallel) and its plot"
scripts/sweep_ssh_test.sh build/src/tmguess-batch
scripts/plot_sweep.sh docs/score_sweep.jsonl build/score_sweep.png
[ "$(head -c 8 build/score_sweep.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  { echo "plot_sweep.sh made no PNG picture" >&2; exit 1; }

# ---- install and the Debian package -----------------------------------------
# cmake --install into a scratch folder must put exactly these files in place;
# the package is built from the release build, unpacked, its tmguess-batch run
# from there and its manual pages rendered, and lintian must find no error.
stage "install and Debian package"
scratch=build/install-check
rm -rf "$scratch" && mkdir -p "$scratch"
DESTDIR="$PWD/$scratch/destdir" cmake --install build --prefix /usr/local >/dev/null
expected="usr/local/bin/tmguess
usr/local/bin/tmguess-batch
usr/local/share/doc/tmguess/LICENSE
usr/local/share/doc/tmguess/README.md
usr/local/share/man/man6/tmguess-batch.6.gz
usr/local/share/man/man6/tmguess.6.gz"
installed=$(cd "$scratch/destdir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$installed" != "$expected" ]; then
  printf 'cmake --install put these files in place:\n%s\nnot these:\n%s\n' "$installed" "$expected" >&2
  exit 1
fi
version=$(sed -n 's/^project(tmguess VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
(cd build && cpack -G DEB >/dev/null)
deb=build/tmguess_${version}_$(dpkg --print-architecture).deb
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Section\|Depends\):/  &/p'
dpkg-deb -x "$deb" "$scratch/package"
# expect_output EXPECTED COMMAND...: the command must succeed and print EXPECTED.
expect_output() {
  local expected=$1 output
  shift
  output=$("$@") || { echo "$*: exit status $?" >&2; exit 1; }
  [ "$output" = "$expected" ] || { printf '%s printed\n%s\nnot\n%s\n' "$*" "$output" "$expected" >&2; exit 1; }
}
packaged=$scratch/package/usr/games/tmguess-batch
expect_output "tmguess-batch $version" "$packaged" --version
expect_output "$(printf '000\n0,0: 1R1\n1,0: 0R0')" "$packaged" predict 1 0000 3
for page in "$scratch"/package/usr/share/man/man6/*.6.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings" >&2; exit 1; }
done
echo "-- lintian (errors fail the test; warnings and notes are listed)"
lintian --allow-root --fail-on error --display-info "$deb"

# ---- every batch path ----------------------------------------------------------
# The tests above ran on the processor's best path for the batched runs
# (src/simd/simd_path.h); the ring batch test holds every path the processor
# has to the runs made one by one in any run. The engine tests and the
# differential test run once more on each other path the processor has,
# chosen with TMGUESS_SIMD, the differential test for a shorter while.
# The program itself says whether the processor has a path.
extra_seconds=30
has_path() { TMGUESS_SIMD="$1" build/src/tmguess-batch --help >/dev/null 2>&1; }
# The engine tests and the differential test with the environment given,
# as NAME=VALUE words; $1 names the run.
engine_tests_with() {
  local name=$1
  shift
  echo "== engine and differential tests, $name"
  env "$@" build/tests/engine_tests --gtest_brief=1
  env TMGUESS_DIFFERENTIAL_SECONDS="$extra_seconds" "$@" build/tests/differential_tests --gtest_brief=1
}
stage "every batch path"
best_path=""
for path in avx512 avx2 none; do
  if has_path "$path"; then
    if [ -z "$best_path" ]; then
      best_path=$path
      echo "== batch path $path: the best this processor has, tested above"
    else
      engine_tests_with "batch path $path" TMGUESS_SIMD="$path"
    fi
  else
    echo "== batch path $path: not on this processor"
  fi
done

# ---- every thread count --------------------------------------------------------
# The differential test again with crews of 1, 2, 3 and 8 threads that split
# every think they can: results, polls and the whole Engine after every think
# must be those of one thread.
stage "every thread count"
for threads in 1 2 3 8; do
  echo "== differential test, $threads threads splitting every think"
  TMGUESS_DIFFERENTIAL_THREADS=$threads TMGUESS_DIFFERENTIAL_SECONDS="$extra_seconds" \
    build/tests/differential_tests --gtest_brief=1
done

# ---- the web page ----------------------------------------------------------------
# The preset web (emscripten): tmguess-batch.js under node against the native
# tmguess-batch above, with 1 and 2 threads; then the page as
# `scripts/play.sh --web` serves it, in headless chromium (tests/web). Its
# screenshot is build-web/web.png (docs/web.png is one).
stage "web build and browser tests"
export NODE_PATH=/usr/share/nodejs
cmake --preset web -DTMGUESS_WERROR=ON >/dev/null
cmake --build --preset web -j"$jobs" --target tmguess-batch web_page
tests/web/batch_parity.sh build/src/tmguess-batch build-web/src/tmguess-batch.js
web_port=${TMGUESS_WEB_TEST_PORT:-8181}
TMGUESS_WEB_PORT=$web_port scripts/play.sh --web >build-web/serve.log 2>&1 &
web_server=$!
set +e
(
  set -euo pipefail
  for _ in $(seq 600); do
    grep -q "http://127.0.0.1:$web_port/" build-web/serve.log 2>/dev/null && break
    kill -0 "$web_server" 2>/dev/null || { cat build-web/serve.log >&2; exit 1; }
    sleep 0.2
  done
  node tests/web/browser_test.js "http://127.0.0.1:$web_port/" build/src/tmguess-batch build-web/web.png
)
web_status=$?
set -e
kill "$web_server" 2>/dev/null || true
wait "$web_server" 2>/dev/null || true
[ "$web_status" -eq 0 ] || exit "$web_status"

# ---- threads under ThreadSanitizer -------------------------------------------
stage "thread sanitizer (GCC): the crew in the differential test and the key scripts"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTMGUESS_WERROR=ON -DTMGUESS_THREAD_SANITIZE=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target differential_tests screen_tests
TMGUESS_DIFFERENTIAL_THREADS=3 TMGUESS_DIFFERENTIAL_SECONDS=30 TSAN_OPTIONS=halt_on_error=1 \
  build-tsan/tests/differential_tests --gtest_brief=1 --gtest_filter='*RandomGames*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/screen_tests --gtest_brief=1 --gtest_filter='Threads*'

# ---- clang, with AddressSanitizer and UndefinedBehaviorSanitizer -------------
# The whole project built with clang, warnings as errors, sanitizers on, and
# every test run; the same tree holds the fuzzer below.
stage "sanitizer build (clang)"
asan=build-asan
cmake -S . -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTMGUESS_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DTMGUESS_SANITIZE=ON -DTMGUESS_FUZZ=ON >/dev/null
cmake --build "$asan" -j"$jobs"
stage "sanitizer tests (clang)"
ctest --test-dir "$asan" --output-on-failure -j"$jobs"

# ---- situation record fuzzing ------------------------------------------------
# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer (clang) on
# reading a situation record, for a minute, starting from records of real games.
stage "situation record fuzzing (60 s)"
rm -rf "$asan/corpus" && mkdir -p "$asan/corpus"
"$asan/tests/fuzz/situation_fuzz_seeds" "$asan/corpus"
"$asan/tests/fuzz/situation_fuzz" -max_total_time=60 -max_len=2100 -timeout=30 \
  -print_final_stats=1 -artifact_prefix="$asan/" "$asan/corpus"

# ---- aarch64 cross-build under qemu-user ---------------------------------------
# The linux-aarch64 preset: Debian's aarch64 cross compiler builds the engine's
# portable paths (no x86-64 code), and the unit tests run under qemu-aarch64,
# the differential test for 30 s; the pseudo-terminal tests are native only.
stage "aarch64 cross-build"
cmake --preset linux-aarch64 -DTMGUESS_WERROR=ON >/dev/null
cmake --build --preset linux-aarch64 -j"$jobs"
stage "aarch64 tests under qemu"
ctest --preset linux-aarch64 -j"$jobs"

# ---- Windows build under Wine ------------------------------------------------
# The windows preset (MinGW-w64 cross-build, static .exe files) with its unit
# tests run under Wine, then the game end to end: tmguess.exe under Wine in a
# pseudo-terminal (tests/windows/e2e, a small host project). Wine uses a prefix
# of the build's own, build-windows/wineprefix, made on the first build; every
# Wine call is bounded by a timeout, and the Wine server is stopped at the end.
stage "windows build and its tests under wine"
# The subshell runs outside any || list, where bash would ignore its set -e
# and a failing test would pass unnoticed; its status is taken afterwards.
set +e
(
  set -euo pipefail
  export WINEDEBUG=-all
  cmake --preset windows -DTMGUESS_WERROR=ON >/dev/null
  cmake --build --preset windows -j"$jobs"
  ctest --preset windows -j"$jobs" --timeout 600
  cmake -S tests/windows/e2e -B build-windows-e2e -DCMAKE_BUILD_TYPE=Release -DTMGUESS_WERROR=ON >/dev/null
  cmake --build build-windows-e2e -j"$jobs"
  ctest --test-dir build-windows-e2e --output-on-failure --timeout 240
)
windows_status=$?
set -e
WINEPREFIX="$PWD/build-windows/wineprefix" timeout 30 wineserver -k >/dev/null 2>&1 || true
[ "$windows_status" -eq 0 ] || exit "$windows_status"
