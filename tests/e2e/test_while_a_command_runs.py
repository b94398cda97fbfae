"""The terminal while a shell command runs and after it: the modes a main program
leaves on, and a signal to the program alone meanwhile."""

import os
import signal
import subprocess
import time
import unittest

from harness import SessionTest, write_exec
import sivre_ini

# A main program that ends in the alternate screen, with wrapping off, and with origin
# mode and a scroll region of rows 5 to 10 set, the cursor inside the region.
MODES_SCOLINUX = r"""#!/bin/sh
printf '\033[?1049h\033[?7l\033[5;10r\033[?6h\033[3;1H'
"""

LONG = "".join(str(i % 10) for i in range(100))
# What the user's shell prints after the end: short lines and one longer than a row.
SHELL_LINES = ["linha um", "linha dois", LONG, "linha quatro"]
PRINT_SHELL_LINES = "printf '%s\\n'" + "".join(" '%s'" % line for line in SHELL_LINES)

# A description that cannot place the cursor but switches to the alternate screen:
# the start tries it and drops it for the fallback.
NO_CURSOR_ADDRESSING = r"""nocup|a terminal without cursor addressing,
	am, cols#80, lines#25, bel=^G, clear=\E[H\E[2J,
	smcup=\E[?1049h, rmcup=\E[?1049l,
"""


class AfterACommandTest(SessionTest):
    def server_session(self, **kw):
        """The server road: nothing to copy, no updater waiting, straight to the launch."""
        s = self.session(**kw)
        sivre_ini.write_file(s.path("sivre.ini"), {"W_SERVIDOR_OU_ESTACAO": "S", "WDIRETORIO": s.workdir})
        return s

    def assert_plain_terminal_for_the_shell(self, s):
        """The normal screen, wrapping on, origin mode off, and the shell's lines after the
        end on consecutive rows from the left margin, the long one wrapped."""
        # Once the shell's last line shows, the terminal has taken all the program wrote.
        scr = s.wait_for(SHELL_LINES[-1])
        self.assertEqual(s.pane_flags("alternate_on", "wrap_flag", "origin_flag"),
                         {"alternate_on": 0, "wrap_flag": 1, "origin_flag": 0})
        top = next(r for r, line in enumerate(scr) if line.startswith(SHELL_LINES[0]))
        expected = [SHELL_LINES[0], SHELL_LINES[1], LONG[:80], LONG[80:], SHELL_LINES[3]]
        self.assertEqual([line.rstrip() for line in scr[top:top + len(expected)]], expected, "\n".join(scr))

    def test_a_main_program_that_leaves_the_alternate_screen_origin_mode_and_no_wrapping(self):
        for term in ("tmux-256color", "xterm-256color", "linux"):
            with self.subTest(term=term):
                s = self.server_session(term=term)
                write_exec(s.path("scolinux"), MODES_SCOLINUX)
                s.after = PRINT_SHELL_LINES
                s.start()
                self.assertEqual(s.wait_exit(), 0)
                self.assert_plain_terminal_for_the_shell(s)
                self.assertTrue(s.stty_unchanged())

    def test_a_description_dropped_for_the_fallback_leaves_no_alternate_screen(self):
        s = self.server_session(term="nocup")
        source = os.path.join(s.root, "nocup.terminfo")
        with open(source, "w") as f:
            f.write(NO_CURSOR_ADDRESSING)
        s.env["TERMINFO"] = os.path.join(s.root, "terminfo")
        subprocess.run(["tic", "-o", s.env["TERMINFO"], source], check=True)
        s.stub_scolinux()
        s.after = PRINT_SHELL_LINES
        s.start()
        self.assertEqual(s.wait_exit(), 0)
        self.assertIsNotNone(s.scolinux_args(), "the start did not come to the launch")
        self.assert_plain_terminal_for_the_shell(s)


# A main program that reads a line in the terminal's own mode and records it.
READING_SCOLINUX = r"""#!/bin/sh
echo "PROGRAMA PRINCIPAL: digite uma linha"
: > "$SIVRE_STATE/reading"
read line
printf '%s' "$line" > "$SIVRE_STATE/line.tmp"
mv "$SIVRE_STATE/line.tmp" "$SIVRE_STATE/line"
"""


def signal_waits(pid, sig):
    """True when sig waits, blocked, for the process."""
    try:
        with open("/proc/%d/status" % pid) as f:
            fields = dict(line.split(":\t", 1) for line in f.read().splitlines() if ":\t" in line)
    except FileNotFoundError:
        return False
    bit = 1 << (sig - 1)
    return any(int(fields[k], 16) & bit for k in ("SigPnd", "ShdPnd"))


class WhileACommandRunsTest(SessionTest):
    def test_a_signal_to_the_program_alone_waits_until_the_main_program_has_ended(self):
        s = self.session()
        sivre_ini.write_file(s.path("sivre.ini"), {"W_SERVIDOR_OU_ESTACAO": "S", "WDIRETORIO": s.workdir})
        write_exec(s.path("scolinux"), READING_SCOLINUX)
        s.start()
        s.wait_state("reading")
        pid = s.program_pid()
        os.kill(pid, signal.SIGTERM)
        deadline = time.time() + 10
        while not signal_waits(pid, signal.SIGTERM):
            self.assertFalse(os.path.exists(os.path.join(s.state, "rc")), "the program ended under its command")
            self.assertLess(time.time(), deadline, "SIGTERM never reached the program")
            time.sleep(0.02)
        s.type("linha digitada")
        s.keys("Enter")
        self.assertEqual(s.wait_state("line"), "linha digitada")
        self.assertEqual(s.wait_exit(), 128 + signal.SIGTERM)
        self.assertTrue(s.stty_unchanged())
        # The screen it started the main program on (cleared, the status row at the
        # bottom), none of the main program's lines; the shell that started it tells of
        # the signal on the last row, which scrolls the screen by one.
        cleared = [[(" ", 0x07)] * s.cols for _ in range(s.rows - 2)]
        deadline = time.time() + 10
        while s.grid()[:s.rows - 2] != cleared:
            self.assertLess(time.time(), deadline, "\n".join(s.screen()))
            time.sleep(0.05)


if __name__ == "__main__":
    unittest.main()
