"""A signal never leaves the terminal broken: TERM, HUP and QUIT at each kind of wait,
every other signal that ends a process during the form, and a closed output pipe."""

import os
import signal
import time
import unittest

from harness import HELP, NOT_FOUND, TITLE, SessionTest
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

    def test_every_other_signal_that_ends_a_process_gives_the_terminal_back_first(self):
        ending = ["SIGPIPE", "SIGALRM", "SIGUSR1", "SIGUSR2", "SIGXCPU", "SIGVTALRM", "SIGPROF", "SIGXFSZ",
                  "SIGSYS", "SIGTRAP", "SIGIO", "SIGPWR", "SIGSTKFLT", "SIGRTMIN", "SIGRTMAX"]
        for name in ending:
            sig = getattr(signal, name, None)
            if sig is None:
                continue
            with self.subTest(signal=name):
                s = self.session()
                s.stub_scolinux()
                s.start_script("ulimit -c 0\nexec {prog}")  # no core files for the signals that dump one
                s.wait_for(NOT_FOUND, row=24)
                s.keys("Enter")
                s.wait_for(HELP, row=24)
                self.assertEqual(s.pane_flags("keypad_flag")["keypad_flag"], 1)
                self.kill_and_check(s, sig)
                flags = s.pane_flags("keypad_flag", "mouse_any_flag", "cursor_flag")
                self.assertEqual(flags, {"keypad_flag": 0, "mouse_any_flag": 0, "cursor_flag": 1})

    def wait_in_key_wait(self, pid, timeout=10.0):
        """Until the process blocks in poll(), where the program waits for a key."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            with open("/proc/%d/syscall" % pid) as f:
                if f.read().split()[0] in ("7", "271"):  # poll, ppoll (x86-64)
                    return
            time.sleep(0.01)
        self.fail("the program never waited for a key")

    def test_output_to_a_pipe_that_closes(self):
        # `sivre | head -c 100`: the terminal is the keyboard and standard error then. The
        # next write to the closed pipe ends the program as SIGPIPE would, and a signal
        # that comes first stays the one that ends it, though the rescue writes there too.
        for sig, status in ((None, 128 + signal.SIGPIPE), (signal.SIGTERM, 128 + signal.SIGTERM)):
            with self.subTest(signal=sig):
                s = self.session()
                s.stub_scolinux()
                # Started in the background to learn its pid, with the terminal as its keyboard.
                # With a signal to send, the reader holds the pipe open until the program waits
                # for a key, so that no write of the program's comes between the close and the signal.
                hold = ('while [ ! -e "$st/close" ]; do sleep 0.01; done; exec <&-; : > "$st/closed"; '
                        if sig else '')
                s.start_script('exec 3<&0\n'
                               'st=$SIVRE_STATE\n'
                               '{ {prog} <&3 3<&- & echo $! > "$st/pid.tmp"; mv "$st/pid.tmp" "$st/sivre.pid"; wait $!; '
                               'echo $? > "$st/sivre.rc.tmp"; mv "$st/sivre.rc.tmp" "$st/sivre.rc"; } '
                               '| { head -c 100 > /dev/null; : > "$st/head.done"; ' + hold + '}')
                s.wait_state("head.done")
                if sig:
                    pid = int(s.wait_state("sivre.pid"))
                    self.wait_in_key_wait(pid)
                    open(os.path.join(s.state, "close"), "w").close()
                    s.wait_state("closed")
                    os.kill(pid, sig)
                self.assertEqual(int(s.wait_state("sivre.rc", timeout=15)), status)
                s.wait_exit()
                self.assertTrue(s.stty_unchanged(), "terminal settings differ after the signal")


if __name__ == "__main__":
    unittest.main()
