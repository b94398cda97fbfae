"""Runs a command in a pseudo-terminal of a given size and collects everything it writes."""

import fcntl
import os
import pty
import select
import struct
import termios
import time


def run(argv, cwd=None, env=None, rows=25, cols=80, keys=None, timeout=30.0):
    """Returns (bytes written to the terminal, seconds from start to exit, exit status).

    keys: optional list of (delay_seconds, bytes) typed after the given delay from the last output.
    """
    pid, fd = pty.fork()
    if pid == 0:
        try:
            if cwd:
                os.chdir(cwd)
            os.execvpe(argv[0], argv, env if env is not None else os.environ)
        finally:
            os._exit(127)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    start = time.perf_counter()
    out = bytearray()
    pending = list(keys or [])
    last = time.perf_counter()
    status = None
    while True:
        wait = 1.0
        if pending:
            wait = max(0.0, pending[0][0] - (time.perf_counter() - last))
        r, _, _ = select.select([fd], [], [], wait)
        if r:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if not data:
                break
            out += data
            last = time.perf_counter()
        elif pending and time.perf_counter() - last >= pending[0][0]:
            os.write(fd, pending.pop(0)[1])
            last = time.perf_counter()
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st
            # drain what is left
            while True:
                r, _, _ = select.select([fd], [], [], 0)
                if not r:
                    break
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    break
                if not data:
                    break
                out += data
            break
        if time.perf_counter() - start > timeout:
            os.kill(pid, 9)
            raise TimeoutError(argv)
    elapsed = time.perf_counter() - start
    if status is None:
        _, status = os.waitpid(pid, 0)
    os.close(fd)
    return bytes(out), elapsed, status
