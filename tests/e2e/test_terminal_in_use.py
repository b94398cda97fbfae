"""The program where users start it: a terminal full of earlier output, under any
description, with stale LINES and COLUMNS, and with modes that an earlier program left."""

import os
import unittest

from harness import HELP, NOT_FOUND, SessionTest
from test_form import expected_form
import sivre_ini

START, STATUS = 0x07, 0x3F

# Every description a user may bring, the ones this machine lacks and none at all.
DESCRIPTIONS = ["xterm", "xterm-256color", "xterm-color", "screen", "screen-256color", "tmux", "tmux-256color", "linux",
                "vt100", "vt220", "rxvt", "xterm-kitty", "dumb", "", None]
# Descriptions without colours: cells are compared by character, bold and reverse.
MONOCHROME = {"vt100", "vt220"}
# Descriptions whose terminal erases in colour (bce) and that have more pairs than the
# program needs: runs of blanks go out as an erase, which sets the background only.
ERASE_IN_COLOUR = {"xterm-256color"}


def first_screen():
    """The cleared screen with the not-found message on the status row."""
    grid = [[(" ", START) for _ in range(80)] for _ in range(25)]
    grid[24] = [(" ", STATUS) for _ in range(80)]
    for i, ch in enumerate(NOT_FOUND):
        grid[24][15 + i] = (ch, STATUS)
    return grid


def monochrome(grid):
    """What a terminal without colours shows of a grid: bold for bright, reverse for a background."""
    return [[(ch, bool(a & 0x08), (a >> 4) & 7 != 0) for ch, a in row] for row in grid]


class TerminalInUseTest(SessionTest):
    def local_dir(self, s):
        return os.path.realpath(s.workdir) + "/"

    def assert_shows(self, s, expected, term):
        if term not in MONOCHROME:
            self.assert_screen(s, expected, blanks_by_background=term in ERASE_IN_COLOUR)
            return
        want = monochrome(expected)
        got = [[(c.ch, c.bold, c.reverse) for c in row] for row in s.cells()]
        diffs = ["(%d,%d) %r, expected %r" % (r, c, got[r][c], want[r][c])
                 for r in range(25) for c in range(80) if got[r][c] != want[r][c]]
        self.assertEqual(diffs, [], "\n".join(diffs[:20]) + "\n" + "\n".join(s.screen()))

    def shows_first_screen_and_form(self, term, before=""):
        """Starts with no "sivre.ini": the first screen and the form as laid out, then out by Esc."""
        s = self.session(term=term)
        s.before += before
        s.stub_scolinux()
        s.start()
        s.wait_for(NOT_FOUND, row=24)
        self.assert_shows(s, first_screen(), term)
        s.keys("Enter")
        s.wait_for(HELP, row=24)
        s.wait_for("Servidor/Estacao", row=9)
        self.assert_shows(s, expected_form(self.local_dir(s)), term)
        self.leave_form(s)
        self.assertTrue(s.stty_unchanged())

    def test_first_screen_and_form_under_every_description(self):
        for term in DESCRIPTIONS:
            with self.subTest(term=term):
                self.shows_first_screen_and_form(term)

    def test_a_main_program_that_scribbles_and_leaves_odd_modes(self):
        # It fills every row in reverse video with the line-drawing set shifted out,
        # and ends with the cursor mid-screen; the start-up's last screen is the one
        # the main program was started on, and the shell's text after the end is plain.
        shell_text = "shell text after the end"
        for term in ("xterm-256color", "screen", "linux"):
            with self.subTest(term=term):
                s = self.session(term=term)
                rows = "".join("\\033[%d;1H%s" % (r + 1, "scribble " * 8 + "scribble") for r in range(25))
                s.stub_command("scribble", "#!/bin/sh\nprintf '\\033)0\\033[7;31;44m%s\\016\\033[12;30H'\n" % rows)
                # The main program lets the test see the screen it was started on first.
                with open(s.path("scolinux"), "w") as f:
                    f.write('#!/bin/sh\ntouch "$SIVRE_STATE/started"\n'
                            'while [ ! -e "$SIVRE_STATE/go" ]; do sleep 0.01; done\nscribble\n')
                os.chmod(s.path("scolinux"), 0o755)
                # The server road: nothing to copy, no updater waiting.
                sivre_ini.write_file(s.path("sivre.ini"), {"W_SERVIDOR_OU_ESTACAO": "S", "WDIRETORIO": s.workdir})
                s.after = "printf '%s'" % shell_text
                s.start()
                s.wait_state("started")
                launched_on = s.grid()
                # The start's cleared screen, none of the earlier output.
                self.assertEqual({ch for row in launched_on for ch, _ in row}, {" "}, "\n".join(s.screen()))
                s.go()
                self.assertEqual(s.wait_exit(), 0)
                s.wait_for(shell_text)
                expected = [row[:] for row in launched_on]
                text_row = next(r for r, row in enumerate(s.screen()) if shell_text in row)
                for c, ch in enumerate(shell_text):
                    expected[text_row][c] = (ch, START)
                self.assert_screen(s, expected)
                cells = s.cells()[text_row][:len(shell_text)]
                self.assertFalse(any(c.bold or c.reverse for c in cells))
                self.assertTrue(s.stty_unchanged())

    def test_lines_and_columns_exported_for_another_size(self):
        s = self.open_form(env={"LINES": "24", "COLUMNS": "80"})
        self.assert_screen(s, expected_form(self.local_dir(s)))
        s.keys("PageDown")
        s.wait_for("Confirma os Dados ? (S/N)", row=24)
        s.keys("Escape")
        s.wait_for(HELP, row=24)

    def test_a_terminal_left_in_line_drawing(self):
        # After `cat` of a binary file: G1 designated as lines and shifted out (xterm),
        # or G0 designated as lines (the Linux console).
        for term, mode in (("xterm-256color", "\x1b)0\x0e"), ("screen", "\x1b)0\x0e"), ("linux", "\x1b(0"),
                           ("vt100", "\x1b(0")):
            with self.subTest(term=term):
                self.shows_first_screen_and_form(term, before=mode)

    def test_mouse_reporting_left_on(self):
        for term in ("xterm-256color", "screen", "linux"):
            with self.subTest(term=term):
                s = self.session(term=term)
                s.before += "\x1b[?1000h\x1b[?1002h\x1b[?1006h"
                s.stub_scolinux()
                s.start_to_form()
                self.assertEqual(s.pane_flags("mouse_any_flag", "mouse_sgr_flag"),
                                 {"mouse_any_flag": 0, "mouse_sgr_flag": 0})
                self.leave_form(s)
                self.assertEqual(s.pane_flags("mouse_any_flag"), {"mouse_any_flag": 0})


if __name__ == "__main__":
    unittest.main()
