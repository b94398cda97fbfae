"""Instructions and terminal writes of one start to the launch, against the floor.

    python3 bench/instructions.py --sivre build/sivre --floor FLOOR

The installation is startup.py's "bare" one (nothing to update). Instructions are
counted by valgrind's callgrind in the program's own process only (not the shell or
the main program it starts), writes to the terminal by strace; each is the same for
every run of the same binary, so one run is enough. The floor is a static program
that starts and ends the terminal library (bench/curses_floor.c).
Prints: sivre's instructions, the floor's, sivre's writes, the floor's ("-" where
valgrind or strace is missing).
"""

import argparse
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import ptyrun  # noqa: E402
import startup  # noqa: E402

ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"}


def instructions(argv, cwd, tmp):
    if not shutil.which("valgrind"):
        return "-"
    out = os.path.join(tmp, "callgrind.out")
    ptyrun.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv, cwd=cwd, env=ENV)
    with open(out) as f:
        m = re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M)
    os.remove(out)
    return m.group(1) if m else "-"


def writes(argv, cwd, tmp):
    if not shutil.which("strace"):
        return "-"
    out = os.path.join(tmp, "strace.out")
    ptyrun.run(["strace", "-o", out, "-e", "trace=write"] + argv, cwd=cwd, env=ENV)
    with open(out) as f:
        count = sum(1 for line in f if line.startswith("write(1,"))
    os.remove(out)
    return str(count)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sivre", default=os.path.join(HERE, "..", "build", "sivre"))
    ap.add_argument("--floor", required=True)
    args = ap.parse_args()
    sivre, floor = os.path.abspath(args.sivre), os.path.abspath(args.floor)
    root = tempfile.mkdtemp(prefix="sivre-bench-")
    try:
        inst = startup.make_installation(root, "bare", sivre)
        print(instructions([sivre], inst, root), instructions([floor], inst, root),
              writes([sivre], inst, root), writes([floor], inst, root))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
