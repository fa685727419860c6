#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# BRENVALE_SANITIZE=1: the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan; any report fails the test that caused it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"

if [ "${BRENVALE_SANITIZE:-0}" = 1 ]; then
  export BRENVALE_BUILD_DIR="${BRENVALE_BUILD_DIR:-$root/build-asan}"
  export BRENVALE_CMAKE_OPTIONS="-DBRENVALE_SANITIZE=ON -DBRENVALE_BENCH=OFF ${BRENVALE_CMAKE_OPTIONS:-}"
  # Leaks are not checked: Qt and the desktop libraries keep one-time allocations until exit.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
fi

# Tests run headless with a private session bus and no real keyring or notifier.
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$(mktemp -d)"
fi
chmod 700 "$XDG_RUNTIME_DIR"

# The folders keep their layers: an include that goes up a layer fails the run before the build.
python3 "$root/scripts/check-layers.py"
# Every file the build compiles keeps the project's format.
bash "$root/scripts/check-format.sh"
# No statement that awaits holds what GCC 12 compiles wrongly in a coroutine.
python3 "$root/scripts/check-coawait.py" --self-test
python3 "$root/scripts/check-coawait.py"
bash "$root/scripts/build.sh"
build="${BRENVALE_BUILD_DIR:-$root/build}"
cd "$build"
# Sanitized code runs several times slower: it gets more time.
timeout=300
[ "${BRENVALE_SANITIZE:-0}" = 1 ] && timeout=900
exec dbus-run-session -- ctest --output-on-failure -j "${BRENVALE_JOBS:-$(nproc)}" --timeout "$timeout"
