"""Drives the built program in a real terminal: a tmux pane on a private server.

A Session gets a fresh working directory (the installation) and a state
directory beside it, outside the installation, where the wrapper records the
terminal settings before and after the run and the exit status. Stub commands
go into a bin/ directory that comes first on PATH.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

SIVRE_BIN = os.environ.get("SIVRE_BIN") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "sivre")

# A stub main program: records its arguments (NUL-separated) and exits with $SCOLINUX_STATUS.
STUB_SCOLINUX = r"""#!/bin/sh
dir=${SIVRE_STATE:?}
printf '%s\0' "$@" > "$dir/scolinux.args"
printf '%s' "$#" > "$dir/scolinux.argc"
pwd > "$dir/scolinux.cwd"
exit "${SCOLINUX_STATUS:-0}"
"""

def build_settings():
    """The build settings, read from the header the build generated."""
    path = os.environ.get("SIVRE_SETTINGS") or os.path.join(
        os.path.dirname(SIVRE_BIN), "generated", "build_settings.hpp")
    values = {}
    with open(path) as f:
        for m in re.finditer(r'std::string_view (\w+) = "((?:[^"\\]|\\.)*)";', f.read()):
            values[m.group(1)] = re.sub(r"\\(.)", r"\1", m.group(2))
    return values


# Colour numbers as tmux reports them, back to the PC colour numbers.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def write_exec(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


class Cell:
    __slots__ = ("ch", "fg", "bg", "bold", "blink")

    def __init__(self, ch=" ", fg=7, bg=0, bold=False, blink=False):
        self.ch, self.fg, self.bg, self.bold, self.blink = ch, fg, bg, bold, blink

    def attr(self):
        """The PC attribute byte of the cell."""
        return self.fg | (8 if self.bold else 0) | (self.bg << 4) | (0x80 if self.blink else 0)

    def __repr__(self):
        return "Cell(%r, %02X)" % (self.ch, self.attr())


# The terminal's line-drawing set, as the letters that stand for its characters.
ACS = {"j": "\u2518", "k": "\u2510", "l": "\u250c", "m": "\u2514", "q": "\u2500", "x": "\u2502",
       "t": "\u251c", "u": "\u2524", "v": "\u2534", "w": "\u252c", "n": "\u253c"}

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_capture(text, cols, rows=None):
    """capture-pane -e output into rows of Cells.

    tmux carries colours from one line of the capture to the next and marks
    characters of the line-drawing set with shift-out/shift-in (or a charset
    designation); such characters count as the lines they draw. Default
    colours count as white on black.
    """
    out = []
    fg, bg, bold, blink, acs = 7, 0, False, False, False
    for line in text.split("\n")[:rows]:
        cells, i = [], 0
        while i < len(line):
            ch = line[i]
            m = SGR.match(line, i)
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(";")]
                j = 0
                while j < len(params):
                    p = params[j]
                    if p == 0:
                        fg, bg, bold, blink = 7, 0, False, False
                    elif p == 1:
                        bold = True
                    elif p == 5:
                        blink = True
                    elif p == 22:
                        bold = False
                    elif p == 25:
                        blink = False
                    elif 30 <= p <= 37:
                        fg = ANSI_TO_PC[p - 30]
                    elif p == 39:
                        fg = 7
                    elif 40 <= p <= 47:
                        bg = ANSI_TO_PC[p - 40]
                    elif p == 49:
                        bg = 0
                    elif 90 <= p <= 97:
                        fg, bold = ANSI_TO_PC[p - 90], True
                    elif p in (38, 48) and j + 2 < len(params) and params[j + 1] == 5:
                        n = params[j + 2]
                        if p == 38 and n < 16:
                            fg, bold = ANSI_TO_PC[n % 8], bold or n >= 8
                        elif p == 48 and n < 8:
                            bg = ANSI_TO_PC[n]
                        j += 2
                    j += 1
                i = m.end()
                continue
            if ch in "\x0e\x0f":
                acs = ch == "\x0e"
                i += 1
                continue
            if ch == "\x1b" and line[i + 1:i + 2] in ("(", ")"):
                acs = line[i + 2:i + 3] == "0"
                i += 3
                continue
            cells.append(Cell(ACS.get(ch, ch) if acs else ch, fg, bg, bold, blink))
            i += 1
        while len(cells) < cols:
            cells.append(Cell(" ", 7, 0))
        out.append(cells[:cols])
    return out


class Session:
    """One run of the program in a tmux pane of the given size."""

    def __init__(self, workdir=None, cols=80, rows=25, term="tmux-256color", lang="C.UTF-8", env=None):
        self.root = tempfile.mkdtemp(prefix="sivre-e2e-")
        self.workdir = workdir or os.path.join(self.root, "inst")
        os.makedirs(self.workdir, exist_ok=True)
        self.state = os.path.join(self.root, "state")
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.state)
        os.makedirs(self.bin)
        self.cols, self.rows = cols, rows
        self.socket = "sivre-e2e-%d-%d" % (os.getpid(), int(time.time() * 1e6) % 10**9)
        self.env = {
            "PATH": self.bin + ":/usr/local/bin:/usr/bin:/bin",
            "HOME": self.root,
            "SIVRE_STATE": self.state,
            "LANG": lang,
            "TZ": os.environ.get("TZ", "UTC"),
        }
        if env:
            self.env.update(env)
        self.term = term
        self.started = False

    # --- fixtures -------------------------------------------------------
    def stub_scolinux(self, status=0):
        write_exec(os.path.join(self.workdir, "scolinux"), STUB_SCOLINUX)
        self.env["SCOLINUX_STATUS"] = str(status)

    def stub_command(self, name, script):
        write_exec(os.path.join(self.bin, name), script)

    def path(self, *parts):
        return os.path.join(self.workdir, *parts)

    # --- running --------------------------------------------------------
    def start(self, program=None, rerun=False, stdin=None):
        """Starts the program in a new pane. With rerun, run_again() starts it once
        more in the same terminal, after "stty sane", as a user would after a crash.
        stdin: a file the program reads as its keyboard instead of the terminal."""
        program = program or os.path.abspath(SIVRE_BIN)
        st = shlex.quote(self.state)
        envs = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in self.env.items())
        term = "TERM=%s" % shlex.quote(self.term) if self.term is not None else "-u TERM"
        # The wrapper prints nothing, so the pane shows exactly what the program left.
        # The program runs in the foreground under a pid the test can read: a shell that
        # writes its own pid and then becomes the program.
        run = "sh -c 'echo $$ > \"$1\"/pid; exec \"$0\"' {prog} {st}"
        if stdin:
            run += " < " + shlex.quote(stdin).replace("{", "{{").replace("}", "}}")
        once = ("stty -g > {st}/stty.before; " + run + "; echo $? > {st}/rc.tmp; "
                "stty -g > {st}/stty.after; mv {st}/rc.tmp {st}/rc; ")
        if rerun:
            tail = ("while :; do while [ ! -e {st}/again ]; do sleep 0.05; done; "
                    "rm -f {st}/again; stty sane; " + once + "done")
        else:
            tail = "exec sleep 100000"
        inner = (once + tail).format(st=st, prog=shlex.quote(program))
        cmd = "cd %s && exec env -i %s %s sh -c %s" % (
            shlex.quote(self.workdir), term, envs, shlex.quote(inner))
        self._tmux("-f", "/dev/null", "new-session", "-d", "-x", str(self.cols), "-y", str(self.rows),
                   "-s", "main", cmd)
        self._tmux("set-option", "-g", "status", "off")
        self.started = True
        return self

    def run_again(self):
        """Once the last run has ended: the next run of a session started with rerun."""
        for f in ("rc", "pid"):
            p = os.path.join(self.state, f)
            if os.path.exists(p):
                os.remove(p)
        open(os.path.join(self.state, "again"), "w").close()

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def keys(self, *keys):
        """tmux key names ("Enter", "Escape", "PageDown", "C-Home") or literal text with -l."""
        for k in keys:
            self._tmux("send-keys", "-t", "main", k)

    def type(self, text):
        self._tmux("send-keys", "-t", "main", "-l", text)

    def screen(self):
        out = self._tmux("capture-pane", "-p", "-t", "main").stdout
        lines = out.split("\n")[: self.rows]
        return [l.ljust(self.cols) for l in lines] + [" " * self.cols] * (self.rows - len(lines))

    def cells(self):
        out = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "main").stdout
        return parse_capture(out, self.cols, self.rows)

    def wait_for(self, text, timeout=10.0, row=None):
        """Waits until the text shows (on the given row, or anywhere)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            scr = self.screen()
            if (row is None and any(text in l for l in scr)) or (row is not None and text in scr[row]):
                return scr
            time.sleep(0.05)
        raise AssertionError("%r did not show; screen:\n%s" % (text, "\n".join(self.screen())))

    def wait_gone(self, text, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not any(text in l for l in self.screen()):
                return
            time.sleep(0.05)
        raise AssertionError("%r stayed; screen:\n%s" % (text, "\n".join(self.screen())))

    def wait_exit(self, timeout=15.0):
        """The program's exit status, once it ended."""
        rc = os.path.join(self.state, "rc")
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(rc):
                with open(rc) as f:
                    return int(f.read().strip())
            time.sleep(0.05)
        raise AssertionError("the program did not end; screen:\n%s" % "\n".join(self.screen()))

    def stty_unchanged(self):
        with open(os.path.join(self.state, "stty.before")) as a, open(os.path.join(self.state, "stty.after")) as b:
            return a.read() == b.read()

    def program_pid(self, timeout=5.0):
        """The pid of the running program."""
        p = os.path.join(self.state, "pid")
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(p):
                with open(p) as f:
                    text = f.read().strip()
                if text:
                    return int(text)
            time.sleep(0.02)
        raise AssertionError("the program did not start")

    def scolinux_args(self):
        """The arguments the stub main program received, or None when it never ran."""
        p = os.path.join(self.state, "scolinux.args")
        if not os.path.exists(p):
            return None
        with open(p, "rb") as f:
            data = f.read()
        return [a.decode("latin-1") for a in data.split(b"\0")[:-1]]

    def close(self):
        if self.started:
            self._tmux("kill-server", check=False)
        shutil.rmtree(self.root, ignore_errors=True)


class SessionTest(unittest.TestCase):
    """A test case whose sessions are closed at its end."""

    def session(self, **kw):
        s = Session(**kw)
        self.addCleanup(s.close)
        return s
