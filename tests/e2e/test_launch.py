"""The start-up road to the launch of the main program, in a real terminal."""

import os
import unittest

from harness import SEP, SessionTest, token
import sivre_ini

NASTY_DIR = "inst dir 'q' \"dq\" $(touch X) `touch Y`"


class LaunchTest(SessionTest):
    def run_to_end(self, s):
        # A configuration that names no kind of installation: no update, straight to the launch.
        sivre_ini.write_file(s.path("sivre.ini"))
        s.start()
        rc = s.wait_exit()
        return rc

    def test_main_program_gets_exactly_one_argument_from_a_nasty_directory(self):
        s = self.session()
        nasty = os.path.join(s.root, NASTY_DIR)
        os.makedirs(nasty)
        s.workdir = nasty
        s.stub_scolinux()
        self.assertEqual(self.run_to_end(s), 0)
        args = s.scolinux_args()
        self.assertIsNotNone(args, "the main program did not run")
        self.assertEqual(len(args), 1)
        self.assertTrue(args[0].startswith(token() + SEP))
        self.assertTrue(args[0].endswith(SEP))
        for stray in ("X", "Y"):
            self.assertFalse(os.path.exists(os.path.join(nasty, stray)))
            self.assertFalse(os.path.exists(os.path.join(s.root, stray)))
        with open(os.path.join(s.state, "scolinux.cwd")) as f:
            self.assertEqual(f.read().strip(), nasty)

    def test_terminal_settings_and_status_survive_a_failing_main_program(self):
        s = self.session()
        s.stub_scolinux(status=3)
        self.assertEqual(self.run_to_end(s), 0)
        self.assertIsNotNone(s.scolinux_args())
        self.assertTrue(s.stty_unchanged())

    def test_missing_main_program_still_ends_with_status_zero(self):
        s = self.session()
        self.assertEqual(self.run_to_end(s), 0)
        self.assertTrue(s.stty_unchanged())

    def test_small_pane_and_unknown_terminal(self):
        for kw in ({"cols": 60, "rows": 20}, {"term": "no-such-terminal"}, {"term": None}):
            with self.subTest(**kw):
                s = self.session(**kw)
                s.stub_scolinux()
                self.assertEqual(self.run_to_end(s), 0)
                self.assertEqual(len(s.scolinux_args()), 1)
                self.assertTrue(s.stty_unchanged())

    def test_without_a_keyboard_the_start_ends_instead_of_waiting_forever(self):
        # Input at its end: the form and its questions take it as Esc, so the start-up ends
        # through its own messages, with no file and no launch.
        s = self.session()
        s.stub_scolinux()
        s.start(stdin="/dev/null")
        self.assertEqual(s.wait_exit(timeout=20), 0)
        self.assertFalse(os.path.exists(s.path("sivre.ini")))
        self.assertIsNone(s.scolinux_args())
        self.assertTrue(s.stty_unchanged())


if __name__ == "__main__":
    unittest.main()
