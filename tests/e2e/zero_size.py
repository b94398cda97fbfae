"""Runs a program on a pseudo-terminal of its own that reports 0 rows and 0 columns,
as a serial line does, and relays between it and the terminal the relay runs in:
what the program writes shows there, and what is typed there reaches the program.
Ends with the program's status, the relay's terminal set back as it found it."""

import os
import pty
import select
import sys
import termios
import tty


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


def main():
    program = sys.argv[1:]
    # A new pseudo-terminal reports no size until someone sets one.
    pid, master = pty.fork()
    if pid == 0:
        os.execv(program[0], program)
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    inputs = [0, master]
    try:
        while True:
            ready, _, _ = select.select(inputs, [], [])
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:  # the program's side is closed: it has ended
                    break
                if not data:
                    break
                write_all(1, data)
            if 0 in ready:
                typed = os.read(0, 1024)
                if typed:
                    write_all(master, typed)
                else:
                    inputs.remove(0)
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
