"""Bytes sent to the terminal to draw a full 80x25 screen, and to redraw it after a shell run.

    python3 bench/draw_bytes.py [build-bench/bench/bench_draw]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import ptyrun  # noqa: E402


def main():
    prog = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build-bench", "bench", "bench_draw")
    env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ["PATH"]}
    out, _, _ = ptyrun.run([prog], env=env)
    first, _, rest = out.partition(b"\x01MARK\x01")
    # bytes of the first draw, bytes of the redraw after the shell run
    print("%d %d" % (len(first), len(rest)))


if __name__ == "__main__":
    main()
