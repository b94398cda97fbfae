"""Damaged installations, as a user meets them at a real terminal: a directory the
form cannot offer as the local directory, Esc while the form refuses a value, and
a configuration whose argument the system cannot pass to the main program."""

import os
import sys
import unittest

import sivre_ini
from harness import FORM_FIELDS, HELP, NOT_FOUND, SIVRE_BIN, STUB_SCOLINUX, SessionTest, write_exec

LIST_REFUSAL = 'O Campo nao pode ter "__" nem terminar com "_"'
UNDERSCORE_DIR = 'Diretorio Local com "__" nao pode ser gravado'
UNNAMED_DIR = "Nao foi possivel obter o nome do Diretorio Local"
# Labels of the form's first and last fields: none of them may show on the road of Esc.
FIELD_LABELS = tuple(field[1] for field in FORM_FIELDS[:2] + FORM_FIELDS[-1:])

# One level of a directory tree deeper than PATH_MAX (4096): 25 levels of 201 characters.
DEEP_NAME = "d" * 200
DEEP_LEVELS = 25

# Starts the program in the deep directory: the shell's cd cannot get there, chdir
# one level at a time can.
DEEP_START = """#!{python}
import os, sys
os.chdir({top!r})
for _ in range({levels}):
    os.chdir({name!r})
os.execv({program!r}, [{program!r}])
"""


class StartFaultTest(SessionTest):
    def assert_no_form(self, screen):
        for label in FIELD_LABELS:
            self.assertFalse(any(label in line for line in screen), "a field was drawn:\n" + "\n".join(screen))

    def assert_esc_road(self, s):
        """The not-found message a second time, then the end: exit 0, the terminal as it was."""
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")  # no need to wait the message out
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())
        self.assertIsNone(s.scolinux_args(), "the main program ran")

    def sivre_ini_files(self, s):
        return [os.path.join(d, f) for d, _, files in os.walk(s.root) for f in files if f == "sivre.ini"]

    # --- the local directory ------------------------------------------------
    def test_a_directory_with_two_underscores_never_draws_a_field(self):
        s = self.session()
        s.workdir = os.path.join(s.root, "inst__a")
        os.makedirs(s.workdir)
        s.start()
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        screen = s.wait_for(UNDERSCORE_DIR, row=24)
        self.assert_no_form(screen)
        s.keys("s")  # the first key of a server road: it only ends the message
        s.wait_gone(UNDERSCORE_DIR)
        self.assert_no_form(s.screen())
        self.assert_esc_road(s)
        self.assertEqual(self.sivre_ini_files(s), [])

    def test_a_directory_removed_while_the_program_starts_takes_the_road_of_esc(self):
        s = self.session()
        s.start()
        s.wait_for(NOT_FOUND, row=24)
        os.rmdir(s.workdir)  # gone before the form asks for its name
        s.keys("Enter")
        screen = s.wait_for(UNNAMED_DIR, row=24)
        self.assert_no_form(screen)
        s.keys("Enter")
        self.assert_esc_road(s)
        self.assertEqual(self.sivre_ini_files(s), [])

    def deep_session(self):
        """A session whose program starts in a directory deeper than PATH_MAX; the
        descriptor of that directory lets the test put files there and look."""
        s = self.session()
        fd = os.open(s.workdir, os.O_RDONLY)
        for _ in range(DEEP_LEVELS):
            os.mkdir(DEEP_NAME, dir_fd=fd)
            deeper = os.open(DEEP_NAME, os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = deeper
        self.addCleanup(os.close, fd)
        start = os.path.join(s.root, "deep-start")
        write_exec(start, DEEP_START.format(python=sys.executable, top=s.workdir, levels=DEEP_LEVELS,
                                            name=DEEP_NAME, program=os.path.abspath(SIVRE_BIN)))
        return s, fd, start

    def test_a_directory_deeper_than_path_max_takes_the_road_of_esc_only_where_the_form_needs_its_name(self):
        s, fd, start = self.deep_session()
        s.start(program=start)
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        screen = s.wait_for(UNNAMED_DIR, row=24)
        self.assert_no_form(screen)
        s.keys("Enter")
        self.assert_esc_road(s)
        with self.assertRaises(FileNotFoundError):
            os.stat("sivre.ini", dir_fd=fd)
        self.assertEqual(self.sivre_ini_files(s), [])

        # With its "sivre.ini" there, the start needs no name and goes on to the launch.
        s2, fd2, start2 = self.deep_session()
        sivre_ini.write_file(os.path.join(s2.root, "sivre.ini"), {"WDIRETORIO": "/opt/app/"})
        os.rename(os.path.join(s2.root, "sivre.ini"), "sivre.ini", dst_dir_fd=fd2)
        write_exec(os.path.join(s2.root, "scolinux"), STUB_SCOLINUX)
        os.rename(os.path.join(s2.root, "scolinux"), "scolinux", dst_dir_fd=fd2)
        s2.start(program=start2)
        self.assertEqual(s2.wait_exit(), 0)
        args = s2.scolinux_args()
        self.assertIsNotNone(args, "the main program did not run")
        self.assertIn("-=//opt/app/-=/", args[0])

    # --- refusals in the form -------------------------------------------------
    def test_esc_during_a_refusal_message_ends_the_program_also_the_second_time(self):
        s = self.session()
        s.stub_scolinux()
        s.start_to_form()
        s.keys("Enter")  # the kind, as it stands
        s.type("a__b")
        s.keys("Enter")
        s.wait_for(LIST_REFUSAL, row=24)
        s.keys("Space")  # any other key only ends the message: the form stays, the value with it
        s.wait_for(HELP, row=24)
        self.assertIn("a__b", s.screen()[10])
        s.keys("Enter")
        s.wait_for(LIST_REFUSAL, row=24)
        s.keys("Escape")
        self.assert_esc_road(s)
        self.assertFalse(os.path.exists(s.path("sivre.ini")))

    # --- the launch -----------------------------------------------------------
    def test_an_argument_too_long_for_the_system_shows_why_nothing_ran(self):
        s = self.session()
        s.stub_scolinux()
        # A damaged file whose first carried value goes into the argument whole.
        sivre_ini.write_file(s.path("sivre.ini"), carried=(b"x" * 140000, b"", b""))
        s.start()
        seen = s.wait_for("Nao Conseguiu Executar", row=24)[24]
        self.assertEqual(s.wait_exit(), 0)
        self.assertIsNone(s.scolinux_args(), "the main program ran")
        self.assertTrue(s.stty_unchanged())
        # Told on the status row, then the restored screen stays where it was: no row scrolled.
        self.assertIn('Nao Conseguiu Executar "./scolinux": Argumento Longo Demais', seen)
        self.assertEqual(s.screen()[:24], [" " * 80] * 24)

if __name__ == "__main__":
    unittest.main()
