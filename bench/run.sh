#!/usr/bin/env bash
# Every figure of bench/README.md in one run, each beside its reference, as one table:
#   bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
command -v dialog >/dev/null || echo "note: Debian's dialog is not installed; its column stays empty" >&2
for tool in valgrind strace; do
  command -v "$tool" >/dev/null || echo "note: $tool is not installed; its row stays empty" >&2
done
# The benchmarks are built only when asked for (SIVRE_BENCH), here in a tree of their own.
out=build-bench
tools/configure "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIVRE_BENCH=ON -DSIVRE_TESTS=OFF
cmake --build "$out" -j "$(nproc)" --target sivre bench_draw bench_copy >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/ptytime" bench/ptytime.c -lutil
cc -O2 -static-pie -o "$tmp/curses_floor" bench/curses_floor.c -l:libncursesw.a -l:libtinfo.a
export TERM=xterm-256color LANG=C.UTF-8
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f", a / b; else print "-" }'; }
row() { printf '| %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$(ratio "$2" "$4")"; }

read -r _ bare_ours bare_sh _ station_ours station_sh < <(PTYTIME="$tmp/ptytime" \
  python3 bench/startup.py --runs "$runs" --sivre "$out/sivre" | tr '\n' ' ') || true
true_ms=$("$tmp/ptytime" "$runs" "$tmp" /bin/true)
curses_ms=$("$tmp/ptytime" "$runs" "$tmp" "$tmp/curses_floor")

head -c $((64 * 1024 * 1024)) /dev/urandom > "$tmp/src"
touch -d '2024-03-05 09:07:05' "$tmp/src"
cat "$tmp/src" > /dev/null
copy_ours=$("$tmp/ptytime" -n 11 "$tmp/dst" "$out/bench/bench_copy" "$tmp/src" "$tmp/dst" 1)
cmp -s "$tmp/src" "$tmp/dst" && [ "$(stat -c %Y "$tmp/src")" = "$(stat -c %Y "$tmp/dst")" ]
copy_cp=$("$tmp/ptytime" -n 11 "$tmp/dst" cp --preserve=timestamps "$tmp/src" "$tmp/dst")

read -r instr_ours instr_floor writes_ours writes_floor < <(python3 bench/instructions.py --sivre "$out/sivre" \
  --floor "$tmp/curses_floor") || true
read -r draw_first draw_again < <(python3 bench/draw_bytes.py "$out/bench/bench_draw")
read -r _ f_first f_session f_peak _ d_first d_session d_peak < <(python3 bench/form_bytes.py --sivre "$out/sivre" | tr '\n' ' ') || true

echo "| measure | sivre | reference | reference's figure | ratio |"
echo "|---|---|---|---|---|"
row "start-up to launch, nothing to update (ms, median of $runs)" "$bare_ours" "sh -c './scolinux ARG'" "$bare_sh"
row "start-up to launch, station with six equal executables (ms)" "$station_ours" "sh -c './scolinux ARG'" "$station_sh"
row "for scale: a process started and ended (ms)" "-" "/bin/true" "$true_ms"
row "for scale: the terminal library started and ended (ms)" "-" "newterm + endwin, static" "$curses_ms"
floor_ms=$(awk -v a="$curses_ms" -v b="$bare_sh" 'BEGIN { printf "%.2f", a + b }')
row "start-up to launch against its floor (ms)" "$bare_ours" "the terminal library started and ended, plus sh -c './scolinux ARG'" "$floor_ms"
row "instructions of one start to launch, nothing to update (callgrind, its own process)" "$instr_ours" "the terminal library started and ended, static" "$instr_floor"
row "writes to the terminal in that start (strace)" "$writes_ours" "the terminal library started and ended, static" "$writes_floor"
row "copy of a 64 MiB file (ms, median of 11, one process each)" "$copy_ours" "cp --preserve=timestamps" "$copy_cp"
row "bytes to draw a full 80x25 screen" "$draw_first" "the same screen redrawn after a shell run" "$draw_again"
row "bytes from the start until the form is drawn" "$f_first" "dialog --form, 11 fields" "$d_first"
row "bytes for a scripted session of 67-70 keys through the form" "$f_session" "dialog --form, 11 fields" "$d_session"
row "peak memory in the form (KiB, VmHWM)" "$f_peak" "dialog --form, 11 fields" "$d_peak"
