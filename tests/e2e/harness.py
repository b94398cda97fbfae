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
import sys
import tempfile
import time
import unittest

import sivre_ini

SIVRE_BIN = os.environ.get("SIVRE_BIN") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "sivre")

# Runs a command as an interactive shell runs a job (Session.start_as_job).
JOB_SHELL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "job_shell.py")

# The start's texts on the status row and the title row.
NOT_FOUND = 'Nao Achou o arquivo de Configuracao "sivre.ini"'
QUESTION = "Confirma os Dados ? (S/N)"
HELP = "ESC-Volta       Alt_F-Ajuda       F2-Tabelas"
TITLE = "Sivre - Modulo Chamador Sivre"
SEP = "-=/"  # after the main program's token and after each field of its argument

# The server fixtures: executables and their time on the server.
SERVER_TIME = 1709640425  # 2024-03-05 12:07:05 UTC
MODULES = ["sivrefis.exe", "sivreiex.exe", "sivrepro.exe", "sivrefol.exe"]
OTHERS = ["sivrel", "sivrew.exe"] + MODULES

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


def _built_edition():
    try:
        return build_settings().get("EDICAO", "B")
    except OSError:  # no build yet: only the codec's own tests can run
        return "B"


# The edition under test: "B" database, "D" DBF. ctest passes the build's
# EDICAO; run by hand, the build's settings tell.
EDITION = os.environ.get("EDICAO") or _built_edition()


def token():
    """The main program's access token of the edition under test."""
    return build_settings()["CHAVE_ACESSO_DBF" if EDITION == "D" else "CHAVE_ACESSO_BD"]


# The form's heading on row 4: the edition's text and its column.
EDITION_TEXT = ("Versao para DBF", 63) if EDITION == "D" else ("Versao Banco de Dados", 56)

# The form's fields in their order: (row, label at column 5, field column, value
# shown at the opening). The database rows exist in the database edition only.
FORM_FIELDS = [
    (9, "Servidor/Estacao..........:", 33, "E"),
    (10, "Ip do Servidor............:", 33, " " * 15),
    (11, "Letra do Mapeamento.......:", 33, "N"),
    (12, "Manter o Mapeamento? S/N..:", 33, "N"),
    (13, "Nome do Compartilhamento..:", 33, " " * 40),
    (14, "Diretorio Servidor.:", 26, " " * 40),
] + ([] if EDITION == "D" else [
    (16, "(P-Postgresql / M-MySql)....:", 35, " "),
    (17, "LocalHost ou IP do Servidor.:", 35, " " * 120),
    (18, "Usuario do B.D..............:", 35, " " * 20),
    (19, "Senha do Usuario do B.D.....:", 35, " " * 20),
    (20, "Banco de Dados (DataBase)...:", 35, " " * 20),
])

# Colour numbers as tmux reports them, back to the PC colour numbers.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def write_exec(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def write_bytes(path, data, mtime=None, mode=0o755, size=None):
    """A file of these bytes (a sparse tail up to size), its mode and modification time."""
    with open(path, "wb") as f:
        f.write(data)
        if size is not None:
            f.truncate(size)
    os.chmod(path, mode)
    if mtime is not None:
        os.utime(path, (mtime, mtime))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


# Holds the program back until the test lets it go; {limit} may bound its memory.
# Set by ctest when the program is built with sanitizers.
SANITIZED = bool(os.environ.get("SIVRE_SANITIZE"))

GATED = """#!/bin/sh
{limit}
while [ ! -e "$SIVRE_STATE/go" ]; do sleep 0.01; done
exec {prog}
"""


class Cell:
    __slots__ = ("ch", "fg", "bg", "bold", "blink", "reverse")

    def __init__(self, ch=" ", fg=7, bg=0, bold=False, blink=False, reverse=False):
        self.ch, self.fg, self.bg, self.bold, self.blink, self.reverse = ch, fg, bg, bold, blink, reverse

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
    fg, bg, bold, blink, reverse, acs = 7, 0, False, False, False, False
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
                        fg, bg, bold, blink, reverse = 7, 0, False, False, False
                    elif p == 1:
                        bold = True
                    elif p == 5:
                        blink = True
                    elif p == 7:
                        reverse = True
                    elif p == 27:
                        reverse = False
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
            cells.append(Cell(ACS.get(ch, ch) if acs else ch, fg, bg, bold, blink, reverse))
            i += 1
        while len(cells) < cols:
            cells.append(Cell(" ", 7, 0))
        out.append(cells[:cols])
    return out


# The cursor's place in a terminal in use: mid-screen, as a shell prompt leaves it.
USED_CURSOR = (37, 11)


def earlier_output(cols, rows):
    """A terminal in use: every cell of every row holds earlier text in colours of its
    own, and the cursor stands mid-screen with the colours back to plain."""
    out = []
    for r in range(rows):
        text = ("%02d earlier output, " % r) * (cols // 20 + 1)
        out.append("\x1b[%d;1H\x1b[0;%d;%dm%s" % (r + 1, 31 + r % 7, 40 + (r * 3) % 8, text[:cols]))
    out.append("\x1b[0m\x1b[%d;%dH" % (USED_CURSOR[1] + 1, USED_CURSOR[0] + 1))
    return "".join(out)


def temp_root():
    """A fresh temporary directory whose name holds no "_": the form refuses a local
    directory with "__" in it, and a random suffix may bring one."""
    while True:
        root = tempfile.mkdtemp(prefix="sivre-e2e-")
        if "_" not in os.path.basename(root):
            return root
        os.rmdir(root)


class Session:
    """One run of the program in a tmux pane of the given size."""

    def __init__(self, workdir=None, cols=80, rows=25, term="tmux-256color", lang="C.UTF-8", env=None):
        self.root = temp_root()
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
        # A sanitizer build reports under the settings the test run chose.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        if env:
            self.env.update(env)
        self.term = term
        # What the terminal shows and is set to when the program starts: a terminal in
        # use (earlier_output()); tests may add modes.
        self.before = earlier_output(cols, rows)
        # Shell text run once the program has ended (and its status is recorded).
        self.after = ""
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
        with open(os.path.join(self.state, "before"), "w") as f:
            f.write(self.before)
        once = ("cat {st}/before; stty -g > {st}/stty.before; " + run + "; echo $? > {st}/rc.tmp; "
                "stty -g > {st}/stty.after; mv {st}/rc.tmp {st}/rc; ")
        if self.after:
            once += self.after.replace("{", "{{").replace("}", "}}") + "; "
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

    def start_to_form(self):
        """Starts the program with no "sivre.ini" and takes it to the form: past the
        not-found message, with the key-help line and every field drawn. Gives the
        screen as it was while the message showed."""
        self.start()
        scr = self.wait_for(NOT_FOUND, row=24)
        self.keys("Enter")  # ends the message's wait
        self.wait_for(HELP, row=24)
        row, label = FORM_FIELDS[-1][:2]
        self.wait_for(label, row=row)
        return scr

    def start_gated(self, rerun=False, memory_kb=None):
        """Starts the program held back until go(), so the test can watch it from its
        first step; memory_kb limits its virtual memory."""
        gated = os.path.join(self.state, "gated.sh")
        limit = "ulimit -v %d" % memory_kb if memory_kb else ""
        if memory_kb and SANITIZED:
            # AddressSanitizer reserves terabytes of address space for its shadow memory,
            # so the limit is on what the program really takes.
            limit = 'export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=%d"' % (memory_kb // 1024)
        write_exec(gated, GATED.format(prog=shlex.quote(os.path.abspath(SIVRE_BIN)), limit=limit))
        self.start(program=gated, rerun=rerun)

    def go(self):
        open(os.path.join(self.state, "go"), "w").close()

    def start_script(self, body, **kw):
        """Starts the program through a shell script of the test's own: body, in which
        {prog} stands for the program. The pid the test reads is the script's, which is
        the program's where the body ends in exec {prog}."""
        script = os.path.join(self.state, "run.sh")
        write_exec(script, "#!/bin/sh\n" + body.replace("{prog}", shlex.quote(os.path.abspath(SIVRE_BIN))) + "\n")
        return self.start(program=script, **kw)

    def start_as_job(self, **kw):
        """Starts the program as a job of an interactive shell (job_shell.py): Ctrl+Z and
        Ctrl+C reach the program and what it runs, not the pane's shell; wait_job("stopped")
        and job_fg() do the shell's part. The program's pid is in the state file "job.pid"."""
        return self.start_script("exec %s %s {prog}" % (shlex.quote(sys.executable), shlex.quote(JOB_SHELL)), **kw)

    def wait_state(self, name, timeout=10.0):
        """The content of a file in the state directory, once it is there."""
        p = os.path.join(self.state, name)
        deadline = time.time() + timeout
        while not os.path.exists(p):
            if time.time() > deadline:
                raise AssertionError("%s did not appear; screen:\n%s" % (name, "\n".join(self.screen())))
            time.sleep(0.02)
        with open(p) as f:
            return f.read()

    def wait_job(self, what, timeout=10.0):
        """Until the job shell has seen the job "stopped" or has "continued" it."""
        self.wait_state("job." + what, timeout)

    def job_fg(self):
        """The shell's fg: the terminal back to the job, and SIGCONT to its group."""
        p = os.path.join(self.state, "job.continued")
        if os.path.exists(p):
            os.remove(p)
        open(os.path.join(self.state, "job.fg"), "w").close()
        self.wait_job("continued")

    def pane_flags(self, *names):
        """tmux's flags of the pane's terminal state ("keypad_flag", "mouse_any_flag", ...)."""
        out = self._tmux("display-message", "-p", "-t", "main", " ".join("#{%s}" % n for n in names)).stdout
        return dict(zip(names, (int(v or 0) for v in out.split())))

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

    def grid(self):
        """Every cell as (character, PC attribute), row by row."""
        rows = [[(c.ch, c.attr()) for c in row] for row in self.cells()]
        return rows + [[(" ", 0x07)] * self.cols for _ in range(self.rows - len(rows))]

    def cursor(self):
        """The cursor's (column, row)."""
        out = self._tmux("display-message", "-p", "-t", "main", "#{cursor_x} #{cursor_y}").stdout.split()
        return tuple(int(v) for v in out)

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

    def wait_cursor(self, pos, timeout=10.0):
        """Waits until the cursor stands at (column, row)."""
        deadline = time.time() + timeout
        while self.cursor() != pos:
            if time.time() > deadline:
                raise AssertionError("the cursor stayed at %r, not %r; screen:\n%s"
                                     % (self.cursor(), pos, "\n".join(self.screen())))
            time.sleep(0.05)

    def settled(self, capture=None, quiet=0.3, timeout=10.0):
        """What capture() (the grid by default) gives once it has not changed for quiet
        seconds: for a screen whose last bytes may still be on their way to the terminal."""
        capture = capture or self.grid
        deadline = time.time() + timeout
        last, since = capture(), time.time()
        while time.time() - since < quiet:
            if time.time() > deadline:
                raise AssertionError("the screen kept changing:\n%s" % "\n".join(self.screen()))
            time.sleep(0.05)
            now = capture()
            if now != last:
                last, since = now, time.time()
        return last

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

    def program_pid(self, timeout=30.0):
        """The pid of the running program."""
        p = os.path.join(self.state, "pid")
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(p):
                with open(p) as f:
                    text = f.read()
                if text.endswith("\n"):  # the whole line: the shell may not be done writing it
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

    def socket_path(self):
        """Where tmux keeps the socket of this session's server."""
        return os.path.join(os.environ.get("TMUX_TMPDIR") or "/tmp", "tmux-%d" % os.getuid(), self.socket)

    def stop_server(self):
        """Ends the session's tmux server and removes its socket, which tmux leaves behind."""
        if self.started or os.path.exists(self.socket_path()):
            self._tmux("kill-server", check=False)
        try:
            os.remove(self.socket_path())
        except FileNotFoundError:
            pass
        self.started = False

    def close(self):
        self.stop_server()
        shutil.rmtree(self.root, ignore_errors=True)


def cpu_seconds(pid):
    """The processor time a running process has used so far, user and system."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class SessionTest(unittest.TestCase):
    """A test case whose sessions are closed at its end."""

    def session(self, **kw):
        s = Session(**kw)
        self.addCleanup(s.close)
        return s

    def open_form(self, **kw):
        """A session of its own taken to the form, with a stub main program."""
        s = self.session(**kw)
        s.stub_scolinux()
        s.start_to_form()
        return s

    def leave_form(self, s):
        """Esc out of the form, then a key past the not-found message: the start ends with 0."""
        s.keys("Escape")
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        self.assertEqual(s.wait_exit(), 0)

    def assert_screen(self, s, expected, cursor=None, timeout=10.0, blanks_by_background=False):
        """Every cell's character and colour as in the expected grid, and the cursor
        where given; retried while the program may still be drawing. With
        blanks_by_background a blank is compared by its background alone: a terminal
        that erases in colour gives erased cells the background only, and tmux reports
        an erased end of a row as the default colours."""
        def erased_end(row, want):
            row = row[:]
            c = len(row)
            while c > 0 and row[c - 1] == (" ", 0x07) and want[c - 1][0] == " ":
                c -= 1
                row[c] = want[c]
            return row

        def same(got, want):
            if blanks_by_background and got[0] == want[0] == " ":
                return (got[1] >> 4) == (want[1] >> 4)
            return got == want

        deadline = time.time() + timeout
        while True:
            got = s.grid()
            if blanks_by_background:
                got = [erased_end(row, want) for row, want in zip(got, expected)]
            diffs = ["(%d,%d) %r %02X, expected %r %02X" % (r, c, *got[r][c], *expected[r][c])
                     for r in range(s.rows) for c in range(s.cols) if not same(got[r][c], expected[r][c])]
            if not diffs and (cursor is None or s.cursor() == cursor):
                return
            if time.time() > deadline:
                break
            time.sleep(0.05)
        self.assertEqual(diffs, [], "\n".join(diffs[:20]) + "\n" + "\n".join(s.screen()))
        if cursor is not None:
            self.assertEqual(s.cursor(), cursor)

    def station(self, body, net, workdir=None, link=True, server_dir="servidor", **values):
        """A station whose "sivre.ini" names a server directory s.srv that holds the main
        program and the other executables, each with the bytes body(name), at SERVER_TIME;
        "N:" in the installation reaches it (a link to the root) unless link is false; net
        is the stub drive-mapping command. values change the record."""
        s = self.session(workdir=workdir)
        s.srv = os.path.join(s.root, server_dir, "progs") + "/"
        os.makedirs(s.srv)
        for name in ["scolinux"] + OTHERS:
            write_bytes(s.srv + name, body(name), SERVER_TIME)
        if link:
            os.symlink("/", s.path("N:"))
        s.stub_command("net", net)
        record = {"W_SERVIDOR_OU_ESTACAO": "E", "WDIRETORIO": s.workdir, "WLETRAMAPEAMENTO": "N",
                  "W_IP_SERVIDOR": "10.1.2.3", "WCOMPARTILHAMENTO": "progs", "WDIR_SERVIDOR": s.srv,
                  "WMANTERMAPEAMENTO": "S", "W_TIPO_BD": "P"}
        record.update(values)
        sivre_ini.write_file(s.path("sivre.ini"), record)
        return s

    def small_disk(self, where, size="1m"):
        """A tmpfs of this size mounted at where for the test's duration: a real full or
        read-only disk. Only root can mount; the test is skipped elsewhere."""
        os.makedirs(where, exist_ok=True)
        if os.geteuid() != 0 or subprocess.run(
                ["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", where],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("needs root and a tmpfs mount")
        self.addCleanup(subprocess.run, ["umount", "-l", where])
