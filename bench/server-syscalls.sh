#!/usr/bin/env bash
# System calls the servers' thread makes per ping over one connection and per GET with a new
# connection each: runs bench_servers --traced-pings under strace and counts the main thread's
# calls between the bench's marks. Usage: bench/server-syscalls.sh [bench_servers binary] [count]
set -euo pipefail
bench="${1:-build/bench/bench_servers}"
count="${2:-20000}"
trace="$(mktemp)"
trap 'rm -f "$trace"' EXIT
strace -f -qq -o "$trace" "$bench" --traced-pings --count "$count" >/dev/null
# The main thread's id is the process id: the first line's.
main="$(head -1 "$trace" | cut -d' ' -f1)"
for what in pings gets; do
  awk -v main="$main" -v count="$count" -v what="$what" '
    $1 == main && index($0, "brenvale-bench-" what "-begin") { on = 1; next }
    $1 == main && index($0, "brenvale-bench-" what "-end") { on = 0 }
    on && $1 == main && !/resumed>/ { calls++; split($2, name, "("); names[name[1]]++ }
    END {
      printf "%.2f system calls per %s on the server thread (%d of them)\n", calls / count,
             substr(what, 1, length(what) - 1), count
      for (n in names) if (names[n] / count >= 0.01) printf "  %-16s %.2f\n", n, names[n] / count
    }' "$trace"
done
