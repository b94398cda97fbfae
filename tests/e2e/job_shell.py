"""Runs a command as an interactive shell runs a job in the foreground: in a process
group of its own that has the terminal, so the terminal's Ctrl+Z stops the job and
Ctrl+C reaches only the job.

Under $SIVRE_STATE: "job.pid" holds the job's pid. When the job stops, the shell takes
the terminal back, writes its notice as a shell does, records "job.stopped" and waits
for "job.fg"; then, as `fg` does, it gives the
terminal to the job again, sends SIGCONT to its group and records "job.continued".
It ends with the job's status as a shell gives it (128 + the signal that ended it).
"""

import os
import signal
import sys
import time

STATE = os.environ["SIVRE_STATE"]
TTY = 0


def record(name, text=""):
    tmp = os.path.join(STATE, name + ".tmp")
    with open(tmp, "w") as f:
        f.write(text)
    os.rename(tmp, os.path.join(STATE, name))


def main():
    shell_signals = (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP, signal.SIGINT, signal.SIGQUIT)
    for sig in shell_signals:
        signal.signal(sig, signal.SIG_IGN)
    ready_r, ready_w = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(ready_w)
        os.setpgid(0, 0)
        os.read(ready_r, 1)  # until the terminal is the job's
        for sig in shell_signals:
            signal.signal(sig, signal.SIG_DFL)
        os.execvp(sys.argv[1], sys.argv[1:])
    os.close(ready_r)
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass  # the child did it first
    os.tcsetpgrp(TTY, pid)
    record("job.pid", str(pid))
    os.write(ready_w, b"x")
    os.close(ready_w)
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            break
        os.tcsetpgrp(TTY, os.getpgrp())
        os.write(1, b"\r\n[1]+  Stopped\r\n")
        record("job.stopped")
        fg = os.path.join(STATE, "job.fg")
        while not os.path.exists(fg):
            time.sleep(0.02)
        os.remove(fg)
        os.remove(os.path.join(STATE, "job.stopped"))
        os.tcsetpgrp(TTY, pid)
        os.killpg(pid, signal.SIGCONT)
        record("job.continued")
    os.tcsetpgrp(TTY, os.getpgrp())
    sys.exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))


if __name__ == "__main__":
    main()
