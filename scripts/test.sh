#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# BRENVALE_SANITIZE=1: the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan; any report fails the test that caused it.
# BRENVALE_SANITIZE=thread: the same with ThreadSanitizer into build-tsan; any data race fails the
# test that caused it. Arguments go to ctest (-R Transfer, say).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"

if [ "${BRENVALE_SANITIZE:-0}" = 1 ]; then
  export BRENVALE_BUILD_DIR="${BRENVALE_BUILD_DIR:-$root/build-asan}"
  export BRENVALE_CMAKE_OPTIONS="-DBRENVALE_SANITIZE=ON -DBRENVALE_BENCH=OFF ${BRENVALE_CMAKE_OPTIONS:-}"
  # Leaks are not checked: Qt and the desktop libraries keep one-time allocations until exit.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
elif [ "${BRENVALE_SANITIZE:-0}" = thread ]; then
  export BRENVALE_BUILD_DIR="${BRENVALE_BUILD_DIR:-$root/build-tsan}"
  export BRENVALE_CMAKE_OPTIONS="-DBRENVALE_SANITIZE_THREAD=ON -DBRENVALE_BENCH=OFF ${BRENVALE_CMAKE_OPTIONS:-}"
  # Qt is not instrumented: what its own threads do inside it (a pooled thread's allocations) is
  # not checked, only the synchronisation it does through the C library. ThreadSanitizer at times
  # takes a test program for the child of a fork and refuses its next thread ("starting new
  # threads after multi-threaded fork", test_transferwin, though strace shows no fork there):
  # die_after_fork=0 lets the thread start.
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:die_after_fork=0:${TSAN_OPTIONS:-}"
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
[ "${BRENVALE_SANITIZE:-0}" != 0 ] && timeout=900
exec dbus-run-session -- ctest --output-on-failure -j "${BRENVALE_JOBS:-$(nproc)}" --timeout "$timeout" "$@"
