#!/usr/bin/env bash
# The executable copy against cp --preserve=timestamps on a 64 MiB file.
#   bench/copy.sh [RUNS] [DIR]     (defaults: 11 runs, a fresh directory under /tmp)
# Prints the median of each, their ratio, and fails when the copy takes more than
# twice as long as cp or its bytes or modification time differ from the source.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
dir=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/sivre-copy-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT

c++ -std=c++20 -O2 -I. bench/copy_bench.cpp platform/files/file_copy.cpp platform/files/files.cpp platform/files/temporary.cpp \
  platform/base/clock.cpp \
  -o "$dir/copy_bench"
head -c $((64 * 1024 * 1024)) /dev/urandom > "$dir/src"
touch -d '2024-03-05 09:07:05.75' "$dir/src"
cat "$dir/src" > /dev/null  # both start from the page cache

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

read -r ours bytes < <("$dir/copy_bench" "$dir/src" "$dir/ours" "$runs")
read -r ours_sync _ < <("$dir/copy_bench" "$dir/src" "$dir/ours_sync" "$runs" sync)
cp_ms=$(for _ in $(seq "$runs"); do
  rm -f "$dir/cp"
  t0=$(date +%s%N)
  cp --preserve=timestamps "$dir/src" "$dir/cp"
  t1=$(date +%s%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f\n", (b - a) / 1e6}'
done | median)

cmp "$dir/src" "$dir/ours"
[ "$bytes" -eq $((64 * 1024 * 1024)) ]
[ "$(stat -c %Y "$dir/src")" = "$(stat -c %Y "$dir/ours")" ]
ratio=$(awk -v a="$ours" -v b="$cp_ms" 'BEGIN {printf "%.2f", a / b}')
fs=$(df -PT "$dir" | awk 'NR==2 {print $2}')
echo "64 MiB on $fs, median of $runs runs:"
echo "  sivre copy:               $ours ms"
echo "  sivre copy, flushed:      $ours_sync ms (the update's copies)"
echo "  cp --preserve=timestamps: $cp_ms ms"
echo "  ratio:                    $ratio (limit 2.0)"
awk -v r="$ratio" 'BEGIN {exit !(r <= 2.0)}'
