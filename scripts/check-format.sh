#!/usr/bin/env bash
# Every C++ file the build compiles keeps the project's .clang-format: prints the files that
# differ and exits with 1; `scripts/check-format.sh --fix` formats them instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
mapfile -t files < <(find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run for all: each file that differs is named in clang-format's own warnings.
if ! out="$(clang-format --dry-run -Werror "${files[@]}" 2>&1)"; then
  printf '%s\n' "$out" | grep -o '^[^:]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /'
  echo "scripts/check-format.sh --fix formats them"
  exit 1
fi
