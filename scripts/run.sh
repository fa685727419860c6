#!/usr/bin/env bash
# Installs what is missing, builds and starts Brenvale. Arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
exec "${BRENVALE_BUILD_DIR:-$root/build}/brenvale" "$@"
