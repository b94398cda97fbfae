"""Bytes sent to the terminal and peak memory for the configuration form, side by side
with a comparable 11-field form of Debian's dialog.

    python3 bench/form_bytes.py [--sivre build/sivre]

TERM=xterm-256color, LANG=C.UTF-8, 80x25 pseudo-terminal.
  first draw: from the start until the form is fully drawn (for sivre the
              "sivre.ini" not-found message is included: it is the first
              thing the start-up shows, and a key dismisses it);
  session:    a scripted session of 70 keys through the form, to its end;
  peak memory: VmHWM of the process while the form waits for a key.
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))

ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"}

UP, DOWN, BS = "\x1bOA", "\x1bOB", "\x7f"

# 70 keys: station fields typed (full one-character fields move on by themselves),
# a few corrections and moves, the database type and password, the confirmation.
SIVRE_KEYS = (["E"] + list("192.168.001.010") + ["N", "N"] + list("sivre") + ["\r"]
              + list("/srv/sivre") + [BS, BS] + list("re") + ["\r"]
              + [UP, UP, DOWN, DOWN]
              + ["P", "\r", "\r"] + list("segredo1") + ["\r"]
              + list("sivre") + [BS] * 5 + ["\r", "S"])

DIALOG_KEYS = (list("E") + ["\t"] * 0 + [DOWN] + list("192.168.001.010") + [DOWN, "N", DOWN, "N", DOWN]
               + list("sivre") + [DOWN] + list("/srv/sivre") + [BS, BS] + list("re") + [DOWN]
               + [UP, UP, DOWN, DOWN]
               + ["P", DOWN, DOWN] + list("segredo1") + [DOWN]
               + list("sivre") + [BS] * 5 + ["\r"])


class Pty:
    def __init__(self, argv, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execvpe(argv[0], argv, ENV)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.out = bytearray()

    def settle(self, quiet=0.4, limit=10.0):
        """Reads until the program has written nothing for `quiet` seconds."""
        end = time.time() + limit
        last = time.time()
        while time.time() < end:
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    return False
                if not data:
                    return False
                self.out += data
                last = time.time()
            elif time.time() - last >= quiet:
                return True
        return True

    def send(self, keys):
        for k in keys:
            os.write(self.fd, k.encode())
            self.settle(quiet=0.03, limit=2.0)

    def peak_kib(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def finish(self):
        self.settle(quiet=0.5, limit=20.0)
        try:
            os.waitpid(self.pid, 0)
        except ChildProcessError:
            pass


def measure(argv, cwd, first_keys, keys):
    p = Pty(argv, cwd)
    p.settle()
    if first_keys:
        p.send(first_keys)
        p.settle()
    first = len(p.out)
    peak = p.peak_kib()
    p.send(keys)
    session = len(p.out) - first
    p.finish()
    return first, session, peak


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sivre", default=os.path.join(HERE, "..", "build", "sivre"))
    args = ap.parse_args()
    # No "_" in the name: the form refuses a local directory holding "__".
    root = tempfile.mkdtemp(prefix="sivre-form-bench-")
    while "_" in os.path.basename(root):
        os.rmdir(root)
        root = tempfile.mkdtemp(prefix="sivre-form-bench-")
    try:
        inst = os.path.join(root, "inst")
        os.makedirs(inst)
        ours = measure([os.path.abspath(args.sivre)], inst, ["\r"], SIVRE_KEYS)
        rows = []
        labels = ["Servidor/Estacao", "Ip do Servidor", "Letra do Mapeamento", "Manter o Mapeamento",
                  "Nome do Compartilhamento", "Diretorio Servidor", "Tipo (P/M)", "Host", "Usuario",
                  "Senha", "Banco de Dados"]
        widths = [1, 15, 1, 1, 40, 40, 1, 33, 33, 20, 33]
        for i, (label, w) in enumerate(zip(labels, widths)):
            rows += [label + ":", str(i + 1), "1", "", str(i + 1), "28", str(w), "120"]
        theirs = None
        if shutil.which("dialog"):
            theirs = measure(["dialog", "--form", "Sivre - Modulo Chamador Sivre", "22", "78", "13"] + rows,
                             inst, None, DIALOG_KEYS)
        # first draw, session and peak memory of each, on one line each
        print("sivre %d %d %d" % ours)
        print("dialog %d %d %d" % (theirs if theirs else (0, 0, 0)))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
