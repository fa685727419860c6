#!/usr/bin/env bash
# The transfer soak: seeds of the program's XMODEM-1K and YMODEM transfers against the lrzsz
# tools through a hostile line, every invariant checked on every run. Prints a row per seed (seed,
# case, our status, the tool's exit, the receiver's files, the time, the lrzsz pair through the
# same line, the verdict), then a summary per invariant; exits non-zero when any broke.
#
#   bash scripts/soak.sh [first-last] [workers]   seeds 1-1000 by default, 4 workers, each with
#                                                 its own X display, session bus and program
#   bash scripts/soak.sh --verbose <seed>         one seed, with what passed on the line, the
#                                                 tool's messages and the program's transfer logs
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BRENVALE_BUILD_DIR:-$root/build}"
verbose=0
if [ "${1:-}" = "--verbose" ]; then
  verbose=1
  shift
fi
range="${1:-1-1000}"
workers="${2:-4}"
[ "$verbose" = 1 ] && workers=1

BRENVALE_BUILD_DIR="$build" bash "$root/scripts/build.sh" >/dev/null
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for ((worker = 0; worker < workers; worker++)); do
  BRENVALE_SOAK_SEEDS="$range" BRENVALE_SOAK_WORKERS="$workers" BRENVALE_SOAK_WORKER="$worker" \
    BRENVALE_SOAK_VERBOSE="$verbose" \
    "$build/tests/test_soak" --gtest_also_run_disabled_tests --gtest_filter=Soak.DISABLED_Seeds \
    >"$out/worker$worker" 2>"$out/worker$worker.err" &
done
wait

if [ "$verbose" = 1 ]; then
  grep -v '^\[' "$out/worker0"
else
  # The rows in seed order, each with the details of what broke below it.
  cat "$out"/worker[0-9]* | awk '/^ *[0-9]+ \|/ { seed = $1 } /^ *[0-9]+ \|/ || /^    / { print seed "\t" $0 }' |
    sort -s -n -k1,1 | cut -f2-
fi
echo
cat "$out"/worker[0-9]* | awk -F' [|] ' '
  /^ *[0-9]+ \|/ {
    runs++
    verdict = $NF
    if (verdict == "ok") { ok++; next }
    n = split(verdict, broken, ",")
    for (i = 1; i <= n; i++) { count[broken[i]]++; seeds[broken[i]] = seeds[broken[i]] " " $1 + 0 }
  }
  END {
    printf "%d seeds, %d kept every invariant\n", runs, ok
    split("whole final told next memory shown pair ends", names, " ")
    for (i = 1; i <= 8; i++)
      printf "  %-7s broken in %4d:%s\n", names[i], count[names[i]], seeds[names[i]]
    exit (runs > 0 && runs == ok) ? 0 : 1
  }'
