#!/usr/bin/env bash
# Builds everything and runs every test: once optimised, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

echo "== release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTMGUESS_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# ---- every batch path ----------------------------------------------------------
# The tests above ran on the processor's best path for the batched runs
# (src/simd/simd_path.h); the batch test holds every path the processor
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
for threads in 1 2 3 8; do
  echo "== differential test, $threads threads splitting every think"
  TMGUESS_DIFFERENTIAL_THREADS=$threads TMGUESS_DIFFERENTIAL_SECONDS="$extra_seconds" \
    build/tests/differential_tests --gtest_brief=1
done

# ---- threads under ThreadSanitizer -------------------------------------------
echo "== thread sanitizer: the crew in the differential test and the key scripts"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTMGUESS_WERROR=ON -DTMGUESS_THREAD_SANITIZE=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target differential_tests screen_tests
TMGUESS_DIFFERENTIAL_THREADS=3 TMGUESS_DIFFERENTIAL_SECONDS=30 TSAN_OPTIONS=halt_on_error=1 \
  build-tsan/tests/differential_tests --gtest_brief=1 --gtest_filter='*RandomGames*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/screen_tests --gtest_brief=1 --gtest_filter='Threads*'

echo "== sanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTMGUESS_WERROR=ON -DTMGUESS_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

# ---- situation record fuzzing ------------------------------------------------
# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer (clang) on
# reading a situation record, for a minute, starting from records of real games.
echo "== situation record fuzzing (60 s)"
fuzz=build-fuzz-situation
cmake -S . -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTMGUESS_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DTMGUESS_SANITIZE=ON -DTMGUESS_FUZZ=ON -DTMGUESS_BENCH=OFF >/dev/null
cmake --build "$fuzz" -j"$jobs" --target situation_fuzz situation_fuzz_seeds
rm -rf "$fuzz/corpus" && mkdir -p "$fuzz/corpus"
"$fuzz/tests/fuzz/situation_fuzz_seeds" "$fuzz/corpus"
"$fuzz/tests/fuzz/situation_fuzz" -max_total_time=60 -max_len=2100 -timeout=30 \
  -print_final_stats=1 -artifact_prefix="$fuzz/" "$fuzz/corpus"

# ---- Windows build under Wine ------------------------------------------------
# The windows preset (MinGW-w64 cross-build, static .exe files) with its unit
# tests run under Wine, then the game end to end: tmguess.exe under Wine in a
# pseudo-terminal (tests/windows/e2e, a small host project). Wine uses a prefix
# of the build's own, build-windows/wineprefix, made on the first build; every
# Wine call is bounded by a timeout, and the Wine server is stopped at the end.
echo "== windows build, and its tests under wine"
# The subshell runs outside any || list, where bash would ignore its set -e
# and a failing test would pass unnoticed; its status is taken afterwards.
set +e
(
  set -euo pipefail
  export WINEDEBUG=-all
  cmake --preset windows -DTMGUESS_WERROR=ON >/dev/null
  cmake --build --preset windows -j"$jobs"
  ctest --preset windows -j"$jobs" --timeout 600
  cmake -S tests/windows/e2e -B build-windows-e2e -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-windows-e2e -j"$jobs"
  ctest --test-dir build-windows-e2e --output-on-failure --timeout 240
)
windows_status=$?
set -e
WINEPREFIX="$PWD/build-windows/wineprefix" timeout 30 wineserver -k >/dev/null 2>&1 || true
[ "$windows_status" -eq 0 ] || exit "$windows_status"
