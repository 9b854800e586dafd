#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while on its seed corpus (fuzz/corpus/<name>),
# dictionary (fuzz/<name>.dict) and leak suppressions (fuzz/<name>.supp), if any. Fails when a
# target finds a crash, a leak or a timeout.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  work="$build/corpus/$name"
  mkdir -p "$work" "$build/artifacts"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$build/artifacts/$name-")
  [ -f "$root/fuzz/$name.dict" ] && args+=(-dict="$root/fuzz/$name.dict")
  leaks=()
  [ -f "$root/fuzz/$name.supp" ] && leaks=(env LSAN_OPTIONS="suppressions=$root/fuzz/$name.supp")
  seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
  echo "== $name: $seconds s"
  if ! "${leaks[@]}" "$target" "${args[@]}" "$work" "${seeds[@]}" > "$build/$name.log" 2>&1; then
    echo "!! $name failed; see $build/$name.log"
    tail -n 40 "$build/$name.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$build/$name.log" | tail -n 2
  fi
done
exit $status
