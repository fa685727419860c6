#!/usr/bin/env bash
# Configures and builds Brenvale (program, tests, benchmarks) into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BRENVALE_BUILD_DIR:-$root/build}"
jobs="${BRENVALE_JOBS:-$(nproc)}"

# The moc step caches what it parsed: when files come or go, start it afresh so no new
# Q_OBJECT class is missed on an incremental build.
stamp="$build/.source-list"
sources="$(cd "$root" && find src tests bench -name '*.h' -o -name '*.cpp' | sort | md5sum)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" != "$sources" ]; then
  find "$build" -maxdepth 3 -type d -name '*_autogen' -prune -exec rm -rf {} +
  find "$build" -maxdepth 4 -name ParseCache.txt -delete
fi

# BRENVALE_CMAKE_OPTIONS: further options, such as -DBRENVALE_SANITIZE=ON (scripts/test.sh sets it).
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BRENVALE_BUILD_TYPE:-RelWithDebInfo}" \
  ${BRENVALE_CMAKE_OPTIONS:-} >/dev/null
cmake --build "$build" -j "$jobs"
echo "$sources" > "$stamp"
