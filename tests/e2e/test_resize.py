"""A terminal resized under the program: once it is back at 80x25 the screen is
the one it showed before, cell by cell, whatever the program was waiting for; a
terminal smaller than the layout at the start shows all of it once it has grown;
a terminal that reports no size."""

import os
import shlex
import sys
import time
import unittest

from harness import FORM_FIELDS, HELP, NOT_FOUND, QUESTION, SessionTest, write_exec
from test_form import expected_form
from test_terminal_in_use import first_screen
import sivre_ini

# Runs the program on a pseudo-terminal that reports no size.
ZERO_SIZE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "zero_size.py")

# Smaller in each direction, much smaller, and larger.
SIZES = [(60, 20), (80, 12), (40, 25), (20, 5), (100, 30)]


class ResizeTest(SessionTest):
    def resize(self, s, cols, rows):
        s._tmux("resize-window", "-t", "main", "-x", str(cols), "-y", str(rows))
        s.cols, s.rows = cols, rows

    def wait_cursor_shown(self, s, shown, timeout=10.0):
        """Until the pane's cursor is shown, or hidden. The program hides it while the
        cursor's cell lies outside the terminal: then it has taken in the smaller size."""
        deadline = time.time() + timeout
        while s.pane_flags("cursor_flag")["cursor_flag"] != shown:
            if time.time() > deadline:
                self.fail("the cursor was not %s; screen:\n%s" % ("shown" if shown else "hidden", "\n".join(s.screen())))
            time.sleep(0.05)

    def test_form_redrawn_whole_after_a_resize(self):
        s = self.open_form()
        s.type("E")  # the cursor moves on to the address field
        s.type("10.0.0.1")
        s.wait_for("10.0.0.1", row=10)
        cursor = (41, 10)
        s.wait_cursor(cursor)
        expected = s.settled()
        for cols, rows in SIZES:
            with self.subTest(size=(cols, rows)):
                self.resize(s, cols, rows)
                time.sleep(0.3)
                self.resize(s, 80, 25)
                self.assert_screen(s, expected, cursor)
        # The form still reads keys as before: the address field goes on where it was.
        s.type(".2")
        s.wait_for("10.0.0.1.2", row=10)
        s.keys("Escape")
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())

    def test_resize_while_a_status_row_message_or_question_waits(self):
        # The not-found message waits four seconds after its half-second tone; the
        # resize is no key and does not end it early.
        s = self.session()
        s.stub_scolinux()
        s.start()
        s.wait_for(NOT_FOUND, row=24)
        shown = time.time()
        expected, cursor = s.settled(quiet=0.2, timeout=1.0), s.cursor()
        self.resize(s, 50, 10)
        time.sleep(0.2)
        self.resize(s, 80, 25)
        self.assert_screen(s, expected, cursor, timeout=1.0)
        # The wait runs to its end, however long the test took to get here.
        s.wait_for(HELP, row=24, timeout=10)
        self.assertGreaterEqual(time.time() - shown, 4.0, "the resize ended the message's wait")

        # The form's confirmation question waits for an answer with no limit.
        row, label = FORM_FIELDS[-1][:2]
        s.wait_for(label, row=row)
        s.keys("PageDown")
        s.wait_for(QUESTION, row=24)
        expected, cursor = s.settled(), s.cursor()
        for cols, rows in SIZES:
            with self.subTest(size=(cols, rows)):
                self.resize(s, cols, rows)
                time.sleep(0.3)
                self.resize(s, 80, 25)
                self.assert_screen(s, expected, cursor)
        s.type("S")
        self.assertEqual(s.wait_exit(timeout=20), 0)
        self.assertTrue(s.stty_unchanged())
        self.assertTrue(os.path.exists(s.path("sivre.ini")))

    def test_started_smaller_and_grown_while_the_form_waits(self):
        # Row 24 of the form (its key-help line, then the question) lies outside the
        # terminal at the start; once the terminal is 80x25 the whole form shows.
        for cols, rows in ((80, 24), (40, 12)):
            with self.subTest(start=(cols, rows)):
                s = self.session(cols=cols, rows=rows)
                s.stub_scolinux()
                s.start()
                s.wait_gone("earlier output")  # the start's screen: the not-found message waits outside
                s.keys("Enter")
                s.wait_for("SIVRE", row=2)
                self.resize(s, 80, 25)
                s.wait_for(HELP, row=24)
                self.assert_screen(s, expected_form(os.path.realpath(s.workdir) + "/"), cursor=(33, 9))
                s.keys("PageDown")
                s.wait_for(QUESTION, row=24)
                expected, cursor = s.settled(), s.cursor()
                # Shrunk while the question waits, and grown again.
                self.resize(s, 40, 12)
                self.wait_cursor_shown(s, 0)
                self.resize(s, 80, 25)
                self.assert_screen(s, expected, cursor)
                self.wait_cursor_shown(s, 1)
                s.type("N")
                s.wait_for(HELP, row=24)
                self.leave_form(s)
                self.assertTrue(s.stty_unchanged())

    def test_a_message_outside_a_small_terminal_shows_once_it_has_grown(self):
        s = self.session(cols=40, rows=12)
        s.stub_scolinux()
        s.start()
        s.wait_gone("earlier output")
        # The message's wait is no key wait's end: it shows at once, with its colours.
        self.resize(s, 80, 25)
        self.assert_screen(s, first_screen(), timeout=3.0)
        s.keys("Enter")
        s.wait_for(HELP, row=24)
        self.leave_form(s)

    def test_a_terminal_that_reports_no_size(self):
        # A pseudo-terminal of 0 by 0 in a pane of 80x25: the size from LINES and COLUMNS,
        # which the main program gets as the program got them.
        s = self.session(env={"LINES": "25", "COLUMNS": "80"})
        s.start_script("exec %s %s {prog}" % (shlex.quote(sys.executable), shlex.quote(ZERO_SIZE)), rerun=True)
        s.wait_for(NOT_FOUND, row=24)
        self.assert_screen(s, first_screen())
        s.keys("Enter")
        s.wait_for(HELP, row=24)
        self.leave_form(s)
        self.assertTrue(s.stty_unchanged())

        write_exec(s.path("scolinux"), '#!/bin/sh\nenv | grep -E "^(LINES|COLUMNS)=" | sort > "$SIVRE_STATE/size.env"\n')
        sivre_ini.write_file(s.path("sivre.ini"), {"W_SERVIDOR_OU_ESTACAO": "S", "WDIRETORIO": s.workdir})
        s.run_again()
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(s.wait_state("size.env"), "COLUMNS=80\nLINES=25\n")


if __name__ == "__main__":
    unittest.main()
