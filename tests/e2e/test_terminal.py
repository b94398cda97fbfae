"""The terminal edge in a real terminal: keys as terminals send them, colours on
eight-colour terminals, a keyboard that is no terminal or not one at all (reads
that fail, a stream of zero bytes, a terminal left non-blocking), and signals."""

import os
import re
import shlex
import signal
import sys
import tempfile
import time
import unittest

from harness import SessionTest, cpu_seconds
import sivre_ini

NOT_FOUND = 'Nao Achou o arquivo de Configuracao "sivre.ini"'
QUESTION = "Confirma os Dados ? (S/N)"
HELP = "ESC-Volta       Alt_F-Ajuda       F2-Tabelas"
TITLE = "Sivre - Modulo Chamador Sivre"
# The error's tone and its wait for a key.
ERROR_SECONDS = 0.55 + 4.0

SGR = re.compile(r"\x1b\[([0-9;]*)m")

# What an earlier program may leave behind: the terminal's descriptor non-blocking.
NON_BLOCKING = ("%s -c 'import fcntl, os; fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)'"
                % shlex.quote(sys.executable))


def explicit_colours(capture, rows, cols):
    """capture-pane -e output as rows of (fg, bg) SGR numbers, None where the
    cell has the terminal's default colour. tmux carries colours from one line
    of the capture to the next."""
    fg = bg = None
    out = []
    for line in capture.split("\n")[:rows]:
        cells, i = [], 0
        while i < len(line):
            m = SGR.match(line, i)
            if m:
                for p in [int(p) if p else 0 for p in m.group(1).split(";")]:
                    if p == 0:
                        fg = bg = None
                    elif 30 <= p <= 37:
                        fg = p
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = p
                    elif p == 49:
                        bg = None
                i = m.end()
                continue
            if line[i] in "\x0e\x0f":
                i += 1
                continue
            cells.append((fg, bg))
            i += 1
        out.append(cells)
    return out


class TerminalTest(SessionTest):
    def open_form(self, script=None, **kw):
        """A session taken to the form; script: started through it (Session.start_script)."""
        s = self.session(**kw)
        s.stub_scolinux()
        if script:
            s.start_script(script)
        else:
            s.start()
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        s.wait_for(HELP, row=24)
        s.wait_for("Banco de Dados (DataBase)", row=20)
        return s

    def confirm_and_read(self, s):
        s.keys("PageDown")
        s.wait_for(QUESTION, row=24, timeout=20)
        s.type("S")
        self.assertEqual(s.wait_exit(timeout=40), 0)
        self.assertTrue(os.path.exists(s.path("sivre.ini")), "\n".join(s.screen()))
        return sivre_ini.read_file(s.path("sivre.ini"))

    def test_every_moving_and_in_field_key_in_the_form(self):
        # Each key leaves its own trace in the file: a key read as another one
        # (Up as Down, Del as Ins, Shift+Tab as Tab...) gives other values.
        for term in ("tmux-256color", "screen", "linux"):
            with self.subTest(term=term):
                s = self.open_form(term=term)
                s.keys("Down")                            # kind -> server address
                s.type("1234")                            # 1234, at 4
                s.keys("Home"); s.type("9")               # 9234, at 1
                s.keys("End"); s.type("5")                # 92345, at 5
                s.keys("Left", "Left", "BSpace")          # 9245, at 2
                s.keys("DC")                              # 925, at 2
                s.keys("IC"); s.type("8")                 # inserting: 9285, at 3
                s.keys("IC"); s.type("7")                 # overwriting: 9287, at 4
                s.keys("Right"); s.type("6")              # 9287 6
                s.keys("Tab", "BTab")                     # drive letter and back
                s.keys("Down", "Down", "Down")            # letter, keep-mapping, share
                s.keys("Up"); s.type("S")                 # keep-mapping S, full: on to the share
                s.type("alfa beta gama")
                s.keys("C-Left", "C-Left"); s.type("B")   # alfa Beta gama
                s.keys("C-Right"); s.type("G")            # alfa Beta Gama
                s.keys("C-Home", "Down")                  # the kind, then the address again
                s.keys("End"); s.type("0")                # 9287 60
                got = self.confirm_and_read(s)
                self.assertEqual(got["W_SERVIDOR_OU_ESTACAO"], b"E")
                self.assertEqual(got["W_IP_SERVIDOR"], b"9287 60")
                self.assertEqual(got["WLETRAMAPEAMENTO"], b"N")
                self.assertEqual(got["WMANTERMAPEAMENTO"], b"S")
                self.assertEqual(got["WCOMPARTILHAMENTO"], b"alfa Beta Gama")
                self.assertEqual(got["WDIR_SERVIDOR"], b"")

    def test_a_key_that_names_nothing_ends_the_error_wait_and_types_nothing_in_the_form(self):
        s = self.session()
        s.stub_scolinux()
        s.start()
        s.wait_for(NOT_FOUND, row=24)
        sent = time.time()
        s.type("\x1b[99~")
        s.wait_for(HELP, row=24, timeout=3)
        self.assertLess(time.time() - sent, 3.0)
        s.wait_for("Banco de Dados (DataBase)", row=20)
        s.keys("Down")
        s.type("1\x1b[99~2")
        got = self.confirm_and_read(s)
        self.assertEqual(got["W_IP_SERVIDOR"], b"12")

    def test_eight_colour_terminals_get_white_on_black_as_its_own_colours(self):
        for term in ("screen", "linux"):
            with self.subTest(term=term):
                s = self.session(term=term)
                s.stub_scolinux()

                def capture():
                    return s._tmux("capture-pane", "-p", "-e", "-N", "-t", "main").stdout

                s.start()
                s.wait_for(NOT_FOUND, row=24)
                grid = explicit_colours(s.settled(capture, quiet=0.2, timeout=2.0), 25, 80)
                for r in range(24):
                    self.assertEqual(len(grid[r]), 80, "row %d was erased, not written" % r)
                    self.assertEqual(set(grid[r]), {(37, 40)}, "row %d" % r)
                self.assertEqual({c[1] for c in grid[24]}, {46})
                self.assertEqual({c[0] for c in grid[24]}, {37})
                s.keys("Enter")
                s.wait_for(HELP, row=24)
                s.keys("Escape")
                s.wait_for(NOT_FOUND, row=24)
                s.keys("Enter")
                self.assertEqual(s.wait_exit(), 0)
                self.assertTrue(s.stty_unchanged())
                # The last screen stays as the program left it: no row erased in the default colours.
                grid = explicit_colours(s.settled(capture), 25, 80)
                for r in range(25):
                    self.assertEqual(set(grid[r]), {(37, 40)}, "row %d after the end" % r)

    def test_without_a_keyboard_the_error_stays_its_whole_time(self):
        # Input at its end, and a stream of zero bytes, none of which names a key: the
        # error's wait ends at its time, no sooner and no later.
        for keyboard in ("/dev/null", "/dev/zero"):
            with self.subTest(keyboard=keyboard):
                s = self.session()
                s.stub_scolinux()
                s.start(stdin=keyboard)
                s.wait_for(NOT_FOUND, row=24)
                shown = time.time()
                s.wait_gone(NOT_FOUND, timeout=15)
                self.assertGreater(time.time() - shown, ERROR_SECONDS - 0.5)
                if keyboard == "/dev/zero":
                    s.close()  # the form goes on reading zero bytes until it is killed
                    continue
                self.assertEqual(s.wait_exit(timeout=30), 0)
                self.assertFalse(os.path.exists(s.path("sivre.ini")))
                self.assertTrue(s.stty_unchanged())

    def test_signals_with_the_keyboard_on_a_pipe_or_at_its_end(self):
        # The terminal the program changes is its output then, not its input.
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            for keyboard in ("pipe", "/dev/null"):
                with self.subTest(signal=sig, keyboard=keyboard):
                    s = self.session()
                    s.stub_scolinux()
                    writer = None
                    stdin = keyboard
                    if keyboard == "pipe":
                        stdin = os.path.join(s.root, "keys")
                        os.mkfifo(stdin)
                        writer = os.open(stdin, os.O_RDWR | os.O_NONBLOCK)
                        self.addCleanup(os.close, writer)
                    s.start(stdin=stdin)
                    s.wait_for(NOT_FOUND, row=24)
                    if keyboard == "pipe":
                        s.wait_for(TITLE, row=2, timeout=15)  # the form waits for keys that never come
                    os.kill(s.program_pid(), sig)
                    self.assertEqual(s.wait_exit(), 128 + sig)
                    self.assertTrue(s.stty_unchanged(), "terminal settings differ after the signal")

    def assert_waits_idle(self, s, seconds=3.0):
        """Over a wait of these seconds the program takes almost no processor time."""
        pid = s.program_pid()
        before = cpu_seconds(pid)
        time.sleep(seconds)
        self.assertLess(cpu_seconds(pid) - before, seconds / 10, "the wait keeps a processor busy")

    def test_a_terminal_left_non_blocking_waits_in_the_kernel_and_the_form_works(self):
        s = self.open_form(script=NON_BLOCKING + "\nexec {prog}")
        self.assert_waits_idle(s)  # the form waits for a key without a limit
        s.type("s")
        s.wait_for("Diretorio Servidor.: " + os.path.realpath(s.workdir) + "/", row=14)
        self.leave_form(s)
        self.assertTrue(s.stty_unchanged())

    def test_a_keyboard_whose_reads_fail_is_one_at_its_end(self):
        # A directory, and a descriptor open for writing only: the timed wait of the
        # message takes its time without a busy processor, and the start ends as without a keyboard.
        for keyboard in ("< /", "0> /dev/null"):
            with self.subTest(keyboard=keyboard):
                s = self.session()
                s.stub_scolinux()
                s.start_script("exec {prog} " + keyboard)
                s.wait_for(NOT_FOUND, row=24)
                self.assert_waits_idle(s)
                self.assertEqual(s.wait_exit(timeout=30), 0)
                self.assertFalse(os.path.exists(s.path("sivre.ini")))
                self.assertIsNone(s.scolinux_args())
                self.assertTrue(s.stty_unchanged())

if __name__ == "__main__":
    unittest.main()
