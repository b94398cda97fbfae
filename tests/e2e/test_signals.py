"""A signal never leaves the terminal broken: TERM, HUP and QUIT at each kind of wait."""

import os
import signal
import time
import unittest

from harness import NOT_FOUND, TITLE, SessionTest
import sivre_ini

# A main program that waits until the test lets it go, so the launch's shell run is under way.
WAITING_SCOLINUX = """#!/bin/sh
: > "$SIVRE_STATE/scolinux.running"
while [ ! -e "$SIVRE_STATE/release" ]; do sleep 0.05; done
"""


class SignalTest(SessionTest):
    def kill_and_check(self, s, sig):
        os.kill(s.program_pid(), sig)
        rc = s.wait_exit()
        self.assertEqual(rc, 128 + sig, "the program should die of the signal")
        self.assertTrue(s.stty_unchanged(), "terminal settings differ after the signal")

    def test_during_the_form(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sig):
                s = self.session()
                s.start()
                s.wait_for(NOT_FOUND, row=24)
                s.keys("Enter")  # past the message
                s.wait_for(TITLE, row=2)
                self.kill_and_check(s, sig)
                self.assertFalse(os.path.exists(s.path("sivre.ini")))

    def test_during_a_status_row_wait(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sig):
                s = self.session()
                s.start()
                s.wait_for(NOT_FOUND, row=24)
                self.kill_and_check(s, sig)

    def test_while_a_shell_command_runs(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sig):
                s = self.session()
                sivre_ini.write_file(s.path("sivre.ini"))
                with open(s.path("scolinux"), "w") as f:
                    f.write(WAITING_SCOLINUX)
                os.chmod(s.path("scolinux"), 0o755)
                s.start()
                deadline = time.time() + 10
                while not os.path.exists(os.path.join(s.state, "scolinux.running")):
                    self.assertLess(time.time(), deadline, "the main program did not start")
                    time.sleep(0.02)
                os.kill(s.program_pid(), sig)
                open(os.path.join(s.state, "release"), "w").close()
                rc = s.wait_exit()
                # As with system(3), the keyboard's QUIT belongs to the command while it runs:
                # the program waits on and ends normally.
                self.assertEqual(rc, 0 if sig == signal.SIGQUIT else 128 + sig)
                self.assertTrue(s.stty_unchanged())


if __name__ == "__main__":
    unittest.main()
