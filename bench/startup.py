"""Start-up to launch, against the shell alone running the same main program.

    python3 bench/startup.py [--runs N] [--sivre build/sivre]

Two installations, both with a "sivre.ini" and a main program that exits at once:
  bare     the configuration names no kind of installation: nothing to update;
  station  a station whose six executables equal the server's (N: links to /):
           the update step compares every one of them and copies nothing.
Each run happens in a pseudo-terminal of 80x25 (TERM=xterm-256color); the
figure is the median wall time from the start of the process to its end.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import ptyrun  # noqa: E402

EXECUTABLES = ["scolinux", "sivrel", "sivrew.exe", "sivrefis.exe", "sivreiex.exe", "sivrepro.exe", "sivrefol.exe"]


def make_installation(root, kind, sivre):
    os.environ.setdefault("SIVRE_BIN", sivre)
    import sivre_ini
    inst = os.path.join(root, kind)
    os.makedirs(inst)
    values = {"WDIRETORIO": inst + "/"}
    if kind == "station":
        server = os.path.join(root, "server")
        os.makedirs(server, exist_ok=True)
        for name in EXECUTABLES:
            p = os.path.join(server, name)
            with open(p, "w") as f:
                f.write("#!/bin/sh\nexit 0\n")
            os.chmod(p, 0o755)
            shutil.copy2(p, os.path.join(inst, name))
        os.symlink("/", os.path.join(inst, "N:"))
        values.update({"W_SERVIDOR_OU_ESTACAO": "E", "WLETRAMAPEAMENTO": "N",
                       "WDIR_SERVIDOR": server + "/", "WMANTERMAPEAMENTO": "N"})
    else:
        with open(os.path.join(inst, "scolinux"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(inst, "scolinux"), 0o755)
    sivre_ini.write_file(os.path.join(inst, "sivre.ini"), values)
    return inst


def median_ms(argv, cwd, runs):
    """Median through the C timer when there is one (far less noise), else in Python."""
    env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"}
    timer = os.environ.get("PTYTIME")
    if timer:
        out = subprocess.run([timer, str(runs), cwd] + argv, env=env, check=True,
                             stdout=subprocess.PIPE, text=True).stdout
        return float(out.strip())
    times = []
    for _ in range(runs):
        _, elapsed, status = ptyrun.run(argv, cwd=cwd, env=env)
        if status != 0:
            raise SystemExit("%s ended with status %d" % (argv, status))
        times.append(elapsed * 1000)
    return statistics.median(times)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=200)
    ap.add_argument("--sivre", default=os.path.join(HERE, "..", "build", "sivre"))
    args = ap.parse_args()
    sivre = os.path.abspath(args.sivre)
    root = tempfile.mkdtemp(prefix="sivre-bench-")
    try:
        # One line per installation: name, sivre's median, the shell's median (ms).
        for kind in ("bare", "station"):
            inst = make_installation(root, kind, sivre)
            shell = median_ms(["sh", "-c", "./scolinux 'token-=/-=/-=/-=//x/-=/E-=/'"], inst, args.runs)
            ours = median_ms([sivre], inst, args.runs)
            print("%s %.2f %.2f" % (kind, ours, shell))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
