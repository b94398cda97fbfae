"""The terminal while a shell command runs and after it: the modes a main program
leaves on, a signal to the program alone meanwhile, and the signals the command
starts with."""

import os
import signal
import subprocess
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
        self.assertEqual(s.pane_flags("alternate_on", "wrap_flag", "origin_flag"),
                         {"alternate_on": 0, "wrap_flag": 1, "origin_flag": 0})
        scr = s.wait_for(SHELL_LINES[-1])
        top = next(r for r, line in enumerate(scr) if line.startswith(SHELL_LINES[0]))
        expected = [SHELL_LINES[0], SHELL_LINES[1], LONG[:80], LONG[80:], SHELL_LINES[3]]
        self.assertEqual([line.rstrip() for line in scr[top:top + len(expected)]], expected, "\n".join(scr))

    def test_a_main_program_that_leaves_the_alternate_screen_origin_mode_and_no_wrapping(self):
        for term in ("tmux-256color", "xterm-256color", "linux"):
            with self.subTest(term=term):
                s = self.server_session(term=term)
                write_exec(s.path("scolinux"), MODES_SCOLINUX)
                s.after = "printf '%s\\n'" + "".join(" '%s'" % line for line in SHELL_LINES)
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
        s.after = "printf '%s\\n'" + "".join(" '%s'" % line for line in SHELL_LINES)
        s.start()
        self.assertEqual(s.wait_exit(), 0)
        self.assertIsNotNone(s.scolinux_args(), "the start did not come to the launch")
        self.assert_plain_terminal_for_the_shell(s)


if __name__ == "__main__":
    unittest.main()
