"""A terminal resized under the program: once it is back at 80x25 the screen is
the one it showed before, cell by cell, whatever the program was waiting for."""

import os
import time
import unittest

from harness import FORM_FIELDS, HELP, NOT_FOUND, QUESTION, SessionTest

# Smaller in each direction, much smaller, and larger.
SIZES = [(60, 20), (80, 12), (40, 25), (20, 5), (100, 30)]


class ResizeTest(SessionTest):
    def resize(self, s, cols, rows):
        s._tmux("resize-window", "-t", "main", "-x", str(cols), "-y", str(rows))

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


if __name__ == "__main__":
    unittest.main()
