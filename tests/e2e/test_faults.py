"""Faults a user meets at a real terminal: a main program killed, the start-up
itself killed or interrupted in the middle of a long copy, two starts at once in
one installation, a directory where nothing can be written, and a configuration
file that is there but cannot be read."""

import filecmp
import os
import shlex
import signal
import socket
import subprocess
import sys
import time
import unittest

import sivre_ini
from harness import (GATED, JOB_SHELL, NOT_FOUND, OTHERS, QUESTION, SEP, SERVER_TIME, SIVRE_BIN, STUB_SCOLINUX,
                     SessionTest, token, write_bytes, write_exec)

OLD_TIME = 1600000000
# Big enough that a copy is still under way when the test looks; sparse, so it
# costs no disk on the server side.
BIG = 128 << 20
# The start of the name of each temporary that a copy fills (then the maker's pid).
TEMPORARY = ".sivre-tmp."

# A main program that tells whether it is the whole file it was copied from, then
# does what the stub main program does; its size follows, the rest is a hole.
def whole_scolinux(size):
    return ("""#!/bin/sh
[ "$(stat -c %%s "$0")" = %d ] && w=whole || w=part
printf %%s "$w" > "$SIVRE_STATE/scolinux.whole.tmp"
mv "$SIVRE_STATE/scolinux.whole.tmp" "$SIVRE_STATE/scolinux.whole"
""" % size + STUB_SCOLINUX.split("\n", 1)[1]).encode()

# A main program that takes the terminal into its own mode, draws its own screen
# and then waits until it is killed.
MAIN_PROGRAM_THAT_WAITS = r"""#!/bin/sh
stty raw -echo
printf '\033[2J\033[5;10H\033[41;33mMAIN PROGRAM SCREEN\033[0m'
echo $$ > "$SIVRE_STATE/scolinux.pid.tmp"
mv "$SIVRE_STATE/scolinux.pid.tmp" "$SIVRE_STATE/scolinux.pid"
exec sleep 600
"""
# The same screen, but the program ends by itself.
MAIN_PROGRAM_THAT_ENDS = r"""#!/bin/sh
printf '\033[2J\033[5;10H\033[41;33mMAIN PROGRAM SCREEN\033[0m'
: > "$SIVRE_STATE/scolinux.ended"
"""

def read_head(path, n=64):
    with open(path, "rb") as f:
        return f.read(n)


def wait_stopped(pid, timeout=5.0):
    """A stop signal takes effect a little after kill() returns."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        with open("/proc/%d/stat" % pid) as f:
            if f.read().rsplit(")", 1)[1].split()[0] in ("T", "t"):
                return
        time.sleep(0.001)
    raise AssertionError("the program did not stop")


class FaultTest(SessionTest):
    def wait_path(self, s, path, timeout=10.0):
        deadline = time.time() + timeout
        while not os.path.exists(path):
            if time.time() > deadline:
                self.fail("%s did not appear; screen:\n%s" % (path, "\n".join(s.screen())))
            time.sleep(0.02)

    # --- 1. the main program killed -------------------------------------------
    def main_program_run(self, script):
        s = self.session()
        write_exec(s.path("scolinux"), script)
        # A server with its main program and nothing waiting: straight to the launch.
        sivre_ini.write_file(s.path("sivre.ini"), {"W_SERVIDOR_OU_ESTACAO": "S", "WDIRETORIO": s.workdir,
                                                   "WDIR_SERVIDOR": s.workdir, "W_TIPO_BD": "P"})
        s.start()
        return s

    def test_main_program_killed_gives_the_screen_and_terminal_back(self):
        # What the user sees when the main program ends by itself.
        ref = self.main_program_run(MAIN_PROGRAM_THAT_ENDS)
        self.assertEqual(ref.wait_exit(), 0)
        self.assertTrue(os.path.exists(os.path.join(ref.state, "scolinux.ended")))
        ref.wait_gone("MAIN PROGRAM SCREEN")
        expected = ref.settled()

        s = self.main_program_run(MAIN_PROGRAM_THAT_WAITS)
        s.wait_for("MAIN PROGRAM SCREEN")
        pid_file = os.path.join(s.state, "scolinux.pid")
        self.wait_path(s, pid_file)
        with open(pid_file) as f:
            os.kill(int(f.read()), signal.SIGKILL)
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged(), "the killed main program's terminal mode stayed")
        s.wait_gone("MAIN PROGRAM SCREEN")
        got = s.settled()
        self.assertFalse(any("MAIN PROGRAM SCREEN" in l for l in s.screen()), "\n".join(s.screen()))
        self.assertEqual(got, expected, "\n".join(s.screen()))

    # --- 2. the start-up ended during a long copy, and two starts at once ----------
    def station(self, body=None):
        def plain(name):
            return STUB_SCOLINUX.encode() if name == "scolinux" else ("#!/bin/sh\n# %s\n" % name).encode()
        return super().station(body or plain, "#!/bin/sh\nexit 1\n")

    def make_big(self, path, body):
        """A big server file whose first bytes are the body; the rest is a hole."""
        write_bytes(path, body, SERVER_TIME, size=BIG)

    def up_to_date_but(self, s, name, old):
        """Every local executable equal to the server's, except this one, which is old."""
        for n in ["scolinux"] + OTHERS:
            write_bytes(s.path(n), read_head(s.srv + n, 1000), SERVER_TIME)
        write_bytes(s.path(name), old, OLD_TIME)

    def stop_during_copy(self, s, pid):
        """Lets the program go and stops it while a copy of its own is under way (its
        temporary there, not yet renamed), so the test sees exactly what a signal meets.
        Gives the temporary's name."""
        s.go()
        mine = TEMPORARY + "%d." % pid
        deadline = time.time() + 30
        while True:
            found = [n for n in os.listdir(s.workdir) if n.startswith(mine)]
            if found:
                os.kill(pid, signal.SIGSTOP)
                wait_stopped(pid)
                if not os.path.exists(s.path(found[0])):
                    os.kill(pid, signal.SIGCONT)
                    self.fail("the copy ended before the stop; this machine copies too fast for the test")
                return found[0]
            if os.path.exists(os.path.join(s.state, "rc")) or time.time() > deadline:
                self.fail("no copy under way in %s; screen:\n%s" % (s.workdir, "\n".join(s.screen())))
            time.sleep(0.001)

    def kill_during_copy(self, s):
        """SIGKILL the program while it copies; gives the temporary it leaves."""
        temporary = self.stop_during_copy(s, s.program_pid())
        os.kill(s.program_pid(), signal.SIGKILL)
        self.assertEqual(s.wait_exit(), 128 + signal.SIGKILL)
        return temporary

    def second_start(self, s):
        s.run_again()
        self.assertEqual(s.wait_exit(timeout=60), 0)
        self.assertTrue(s.stty_unchanged())

    def assert_like_server(self, s, local_name, server_name=None):
        """The local file holds the server file's bytes, time and execute bits."""
        local, server = s.path(local_name), s.srv + (server_name or local_name)
        self.assertEqual(os.path.getsize(local), BIG, local_name)
        self.assertTrue(filecmp.cmp(local, server, shallow=False), local_name)
        self.assertEqual(int(os.stat(local).st_mtime), SERVER_TIME, local_name)
        self.assertTrue(os.access(local, os.X_OK), local_name)

    def test_killed_during_the_main_program_copy_then_a_start_that_recovers(self):
        s = self.station()
        self.make_big(s.srv + "scolinux", STUB_SCOLINUX.encode())
        self.up_to_date_but(s, "scolinux", b"#!/bin/sh\n# the old main program\n")
        s.start_gated(rerun=True)
        temporary = self.kill_during_copy(s)
        s.wait_for('Espere, Atualizando "scolinux"', timeout=3)  # the wrapper shell adds its "Killed" line below
        self.assertIsNone(s.scolinux_args())
        # The old one was deleted for the copy, and no part of the copy took its name:
        # only the temporary that the kill left, which the next copy here clears.
        left = set(os.listdir(s.workdir))
        self.assertEqual(left, {"N:", "sivre.ini", temporary} | set(OTHERS))

        self.second_start(s)
        self.assert_like_server(s, "scolinux")
        self.assertIsNotNone(s.scolinux_args(), "the recovered main program did not run")
        self.assertEqual(sorted(os.listdir(s.workdir)), sorted(["N:", "sivre.ini", "scolinux"] + OTHERS))

    def test_killed_during_a_staging_copy_never_replaces_the_executable_in_use(self):
        # (executable, its staging copy, whether the update exchanges them)
        for name, staging, exchanged in (("sivrefis.exe", "sivrefis_novo.exe", True),
                                         ("sivrel", "sivrel_novo", False)):
            with self.subTest(name=name):
                s = self.station()
                head = ("#!/bin/sh\n# %s, the new one\n" % name).encode()
                self.make_big(s.srv + name, head)
                old = ("#!/bin/sh\n# %s, the one in use\n" % name).encode()
                self.up_to_date_but(s, name, old)
                write_bytes(s.path(staging), b"left by an earlier start")
                in_use = os.stat(s.path(name))
                s.start_gated(rerun=True)
                temporary = self.kill_during_copy(s)
                s.wait_for('Espere, Atualizando "%s"' % name, timeout=3)  # the wrapper shell adds its "Killed" line below
                self.assertIsNone(s.scolinux_args())
                now = os.stat(s.path(name))
                self.assertEqual((now.st_ino, now.st_size, int(now.st_mtime)),
                                 (in_use.st_ino, in_use.st_size, OLD_TIME))
                self.assertEqual(read_head(s.path(name), 1000), old)
                # The earlier staging copy was cleared for the copy, which never took the name.
                self.assertEqual(set(os.listdir(s.workdir)),
                                 {"N:", "sivre.ini", "scolinux", temporary} | set(OTHERS))

                self.second_start(s)
                self.assertIsNotNone(s.scolinux_args())
                left = set(os.listdir(s.workdir))
                if exchanged:
                    self.assert_like_server(s, name)
                else:
                    self.assertEqual(read_head(s.path(name), 1000), old)
                    self.assertEqual(os.stat(s.path(name)).st_ino, in_use.st_ino)
                    self.assert_like_server(s, staging, name)
                expected = {"N:", "sivre.ini", "scolinux"} | set(OTHERS)
                self.assertEqual(left, expected if exchanged else expected | {staging})

    def test_ctrl_c_or_a_hang_up_during_the_main_program_copy_leaves_no_part_of_it(self):
        # Ctrl+C sends SIGINT to the foreground process group, a hang-up SIGHUP: the
        # program runs as a shell's job, in a group of its own, and gets the signal
        # while its copy is stopped half way, so that it is under way when it comes.
        for sig in (signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig):
                s = self.station()
                self.make_big(s.srv + "scolinux", STUB_SCOLINUX.encode())
                old = b"#!/bin/sh\n# the old main program\n"
                self.up_to_date_but(s, "scolinux", old)
                gated = os.path.join(s.state, "gated.sh")
                write_exec(gated, GATED.format(prog=shlex.quote(os.path.abspath(SIVRE_BIN)), limit=""))
                s.start_script("exec %s %s %s" % (shlex.quote(sys.executable), shlex.quote(JOB_SHELL),
                                                  shlex.quote(gated)), rerun=True)
                pid = int(s.wait_state("job.pid"))
                self.stop_during_copy(s, pid)
                s.wait_job("stopped")
                os.killpg(pid, sig)
                s.job_fg()
                self.assertEqual(s.wait_exit(), 128 + sig)
                self.assertTrue(s.stty_unchanged(), "terminal settings differ after the signal")
                self.assertIsNone(s.scolinux_args())
                # Under the main program's name neither a part of the copy nor anything
                # else: the old one was deleted for the copy, as a bad copy leaves it.
                self.assertEqual(set(os.listdir(s.workdir)), {"N:", "sivre.ini"} | set(OTHERS))

                self.second_start(s)
                self.assert_like_server(s, "scolinux")
                self.assertIsNotNone(s.scolinux_args(), "the next start did not launch")

    def test_two_starts_at_once_each_launch_a_whole_main_program(self):
        # Two terminals start the program in one installation. Each copy of the large
        # main program stays its own until it is whole: here the first start's copy is
        # held half way while the second deletes nothing and copies its own, which is
        # held half way in turn while the first ends its copy and launches.
        whole = whole_scolinux(BIG)
        a = self.station(lambda name: whole if name == "scolinux" else ("#!/bin/sh\n# %s\n" % name).encode())
        self.make_big(a.srv + "scolinux", whole)
        self.up_to_date_but(a, "scolinux", b"#!/bin/sh\n# the old main program\n")
        b = self.session(workdir=a.workdir)
        for s in (a, b):
            s.start_gated()
        a_pid, b_pid = a.program_pid(), b.program_pid()
        self.stop_during_copy(a, a_pid)
        self.stop_during_copy(b, b_pid)
        for s, pid in ((a, a_pid), (b, b_pid)):
            os.kill(pid, signal.SIGCONT)
            self.assertEqual(s.wait_exit(timeout=60), 0)
            self.assertTrue(s.stty_unchanged())
            self.assertEqual(s.wait_state("scolinux.whole"), "whole", "a start ran a part of a copy")
        self.assert_like_server(a, "scolinux")
        self.assertEqual(sorted(os.listdir(a.workdir)), sorted(["N:", "sivre.ini", "scolinux"] + OTHERS))

    # --- 3. a directory where nothing can be written -------------------------------
    def test_read_only_directory_first_start_ends_after_the_form_without_a_launch(self):
        s = self.session()
        disk = os.path.join(s.root, "ro")
        self.small_disk(disk)
        s.workdir = disk
        s.stub_scolinux()
        subprocess.run(["mount", "-o", "remount,ro", disk], check=True)
        with self.assertRaises(OSError):
            open(os.path.join(disk, "probe"), "w")

        s.start_to_form()
        s.keys("PageDown")
        s.wait_for(QUESTION, row=24)
        s.type("S")
        s.wait_gone("Servidor/Estacao")
        scr = s.wait_for(NOT_FOUND, row=24)
        self.assertEqual(scr[24].index(NOT_FOUND), 15)
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())
        self.assertIsNone(s.scolinux_args(), "launched without a configuration")
        self.assertEqual(os.listdir(disk), ["scolinux"])

    # --- 4. a "sivre.ini" that is there but cannot be read ---------------------------
    def test_present_but_unreadable_configuration_is_accepted_as_empty(self):
        # Each is an entry that is not a directory, so the presence test finds it,
        # and none yields a byte to a whole-file read:
        #   a socket: open() refuses it (ENXIO), whoever asks, root too;
        #   a link to the reading process's own memory: open() works, read() fails with EIO;
        #   a FIFO with no writer: open() would wait for a writer that never comes.
        def unix_socket(p):
            so = socket.socket(socket.AF_UNIX)
            so.bind(p)
            self.addCleanup(so.close)

        def proc_mem(p):
            try:
                with open("/proc/self/mem", "rb") as f:
                    f.read(1)
                self.skipTest("/proc/self/mem reads here")
            except OSError:
                pass
            os.symlink("/proc/self/mem", p)

        def fifo(p):
            os.mkfifo(p)

        for name, make in (("socket", unix_socket), ("read fails with EIO", proc_mem), ("fifo", fifo)):
            with self.subTest(name):
                s = self.session()
                s.stub_scolinux()
                make(s.path("sivre.ini"))
                before = os.lstat(s.path("sivre.ini"))
                s.start()
                deadline = time.time() + 15
                while not os.path.exists(os.path.join(s.state, "rc")):
                    scr = s.screen()
                    self.assertFalse(any(NOT_FOUND in l or "Servidor/Estacao" in l for l in scr), "\n".join(scr))
                    self.assertLess(time.time(), deadline, "the program did not end:\n" + "\n".join(scr))
                    time.sleep(0.05)
                self.assertEqual(s.wait_exit(), 0)
                self.assertTrue(s.stty_unchanged())
                # Nothing from the file: empty carried values, the local directory
                # normalised from empty, no kind of installation.
                self.assertEqual(s.scolinux_args(), [token() + SEP * 4 + "/" + SEP + SEP])
                after = os.lstat(s.path("sivre.ini"))
                self.assertEqual((after.st_ino, after.st_mode), (before.st_ino, before.st_mode), "the entry was replaced")


if __name__ == "__main__":
    unittest.main()
