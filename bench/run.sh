#!/usr/bin/env bash
# Every benchmark of bench/README.md in one run, side by side with its reference:
#   bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target sivre bench_draw bench_copy >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/ptytime" bench/ptytime.c -lutil
cc -O2 -o "$tmp/cmdtime" bench/cmdtime.c
export TERM=xterm-256color LANG=C.UTF-8

echo "## Start-up to launch (median of $runs runs in an 80x25 pseudo-terminal)"
PTYTIME="$tmp/ptytime" python3 bench/startup.py --runs "$runs"

echo
echo "## Copy of a 64 MiB file (median of 11 runs, one process per copy, page cache warm)"
head -c $((64 * 1024 * 1024)) /dev/urandom > "$tmp/src"
touch -d '2024-03-05 09:07:05' "$tmp/src"
cat "$tmp/src" > /dev/null
ours=$("$tmp/cmdtime" 11 "$tmp/dst" build/bench/bench_copy "$tmp/src" "$tmp/dst" 1)
cmp -s "$tmp/src" "$tmp/dst" && [ "$(stat -c %Y "$tmp/src")" = "$(stat -c %Y "$tmp/dst")" ]
theirs=$("$tmp/cmdtime" 11 "$tmp/dst" cp --preserve=timestamps "$tmp/src" "$tmp/dst")
echo "| copy | ms | ratio to cp |"
echo "|---|---|---|"
echo "| sivre's copy (512-byte blocks) | $ours | $(awk -v a="$ours" -v b="$theirs" 'BEGIN{printf "%.2f", a/b}') |"
echo "| cp --preserve=timestamps | $theirs | 1.00 |"

echo
echo "## Bytes to draw a full 80x25 screen"
python3 bench/draw_bytes.py build/bench/bench_draw

echo
echo "## The configuration form: bytes to the terminal and peak memory"
python3 bench/form_bytes.py --sivre build/sivre
