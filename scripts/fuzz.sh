#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) into build-fuzz and runs each
# for BRENVALE_FUZZ_SECONDS seconds (default 60) on a copy of its seed corpus; new inputs that
# reach new code stay in build-fuzz/corpus/<target>. Names of targets as arguments run only those.
# Needs clang and its runtime: apt-get install clang libclang-rt-14-dev
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BRENVALE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${BRENVALE_FUZZ_SECONDS:-60}"
if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: apt-get install clang libclang-rt-14-dev" >&2
  exit 1
fi
CC=clang CXX=clang++ BRENVALE_BUILD_DIR="$build" \
  BRENVALE_CMAKE_OPTIONS="-DBRENVALE_FUZZ=ON -DBRENVALE_TESTS=OFF -DBRENVALE_BENCH=OFF" \
  bash "$root/scripts/build.sh"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/findings/$target"
  cp -n "$root/fuzz/corpus/$target"/* "$corpus"/
  echo "== fuzz_$target for $seconds s"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$build/findings/$target/" -print_final_stats=1 "$corpus"
done
