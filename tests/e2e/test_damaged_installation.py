"""A damaged installation at a real terminal: a "sivre.ini" or a server executable
that is there but is no regular file. None may hold the start, fill the disk or
take the memory; each start goes the road a missing or failed read or copy goes."""

import os
import time
import unittest

from harness import OTHERS, SEP, SERVER_TIME, STUB_SCOLINUX, SessionTest, read_bytes, token, write_bytes

ERROR_ROW = 24
# What "at once" allows: a start takes under a second even in the sanitizer build on a
# loaded machine, while a read or a copy that never ends would take forever.
AT_ONCE = 5.0
EXECUTABLES = ["scolinux"] + OTHERS


def server_bytes(name):
    if name == "scolinux":
        return STUB_SCOLINUX.encode()
    return ("#!/bin/sh\n# %s from the server\n" % name).encode() + bytes(range(256)) * 4


class DamagedInstallationTest(SessionTest):
    def start_timed(self, s):
        """Starts the program and gives the moment it was let go, under a memory limit,
        so that a read without end fails at once instead of taking the machine's memory."""
        s.start_gated(memory_kb=1048576)
        s.program_pid()
        went = time.monotonic()
        s.go()
        return went

    def test_a_configuration_linked_to_an_endless_device_reads_empty_and_the_launch_follows(self):
        for device in ("/dev/zero", "/dev/urandom"):
            with self.subTest(device):
                s = self.session()
                s.stub_scolinux()
                os.symlink(device, s.path("sivre.ini"))
                went = self.start_timed(s)
                args = os.path.join(s.state, "scolinux.args")
                while not os.path.exists(args):
                    self.assertLess(time.monotonic() - went, AT_ONCE,
                                    "no launch in time:\n" + "\n".join(s.screen()))
                    time.sleep(0.01)
                self.assertEqual(s.wait_exit(), 0)
                self.assertTrue(s.stty_unchanged())
                # Nothing from the file: empty values, the local directory normalised from empty.
                self.assertEqual(s.scolinux_args(), [token() + SEP * 4 + "/" + SEP + SEP])
                self.assertEqual(os.readlink(s.path("sivre.ini")), device)

    # --- a server executable that is no regular file --------------------------------
    def station(self):
        """A station whose executables all equal the server's."""
        s = super().station(server_bytes, "#!/bin/sh\nexit 1\n")
        for name in EXECUTABLES:
            write_bytes(s.path(name), server_bytes(name), SERVER_TIME)
        return s

    def test_a_server_entry_that_is_no_regular_file_gives_the_copy_error_at_once(self):
        kinds = (("fifo", os.mkfifo), ("link to /dev/zero", lambda p: os.symlink("/dev/zero", p)))
        for kind, make in kinds:
            for name, staging in (("scolinux", None), ("sivrefis.exe", "sivrefis_novo.exe")):
                with self.subTest(kind=kind, name=name):
                    s = self.station()
                    os.remove(s.srv + name)
                    make(s.srv + name)
                    old = b"#!/bin/sh\n# the old one\n"
                    write_bytes(s.path(name), old, SERVER_TIME - 86400)
                    if staging:
                        write_bytes(s.path(staging), b"left by an earlier start", SERVER_TIME)
                    before = sorted(os.listdir(s.workdir))

                    went = self.start_timed(s)
                    error = 'Erro Ao Copiar o Arquivo "N:%s%s"' % (s.srv, name)
                    s.wait_for(error, timeout=AT_ONCE, row=ERROR_ROW)
                    self.assertLess(time.monotonic() - went, AT_ONCE)
                    s.keys("Enter")  # ends the message's wait
                    self.assertEqual(s.wait_exit(), 0)
                    self.assertTrue(s.stty_unchanged())
                    self.assertIsNone(s.scolinux_args(), "launched after a failed copy")

                    left = sorted(os.listdir(s.workdir))
                    if staging:
                        # The executable in use stays; its staging copy is gone.
                        self.assertEqual(read_bytes(s.path(name)), old)
                        self.assertEqual(left, sorted(set(before) - {staging}))
                    else:
                        # The main program was deleted for its copy, and no copy stays.
                        self.assertEqual(left, sorted(set(before) - {name}))
                    for other in EXECUTABLES:
                        if other != name:
                            self.assertEqual(read_bytes(s.path(other)), server_bytes(other), other)


if __name__ == "__main__":
    unittest.main()
