#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"

# Tests run headless with a private session bus and no real keyring or notifier.
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$(mktemp -d)"
fi
chmod 700 "$XDG_RUNTIME_DIR"

bash "$root/scripts/build.sh"
build="${BRENVALE_BUILD_DIR:-$root/build}"
cd "$build"
exec dbus-run-session -- ctest --output-on-failure -j "$(nproc)" --timeout 300
