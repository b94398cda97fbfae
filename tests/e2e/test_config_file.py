"""The start-up reads "sivre.ini" and launches the main program with its values."""

import unittest

from harness import EDITION, SEP, SessionTest, token
import sivre_ini


class ConfigFileTest(SessionTest):
    def launch_with(self, plain):
        s = self.session()
        s.stub_scolinux()
        sivre_ini.write_plain(s.path("sivre.ini"), plain)
        with open(s.path("sivre.ini"), "rb") as f:
            before = f.read()
        s.start()
        self.assertEqual(s.wait_exit(), 0)
        with open(s.path("sivre.ini"), "rb") as f:
            self.assertEqual(f.read(), before, "the file was rewritten")
        self.assertTrue(s.stty_unchanged())
        return s, s.scolinux_args()

    def expected_arg(self, carried, directory, kind):
        return token() + SEP + "".join(v + SEP for v in carried + [directory, kind])

    @staticmethod
    def fields(arg):
        """The carried values and the kind (the directory is the update step's to normalise)."""
        parts = arg.split(SEP)
        return parts[1:4] + [parts[5]]

    def test_the_file_s_list_reaches_the_main_program(self):
        s = self.session()
        s.stub_scolinux()  # a server needs its main program in the local directory it names
        directory = s.path("") if s.path("").endswith("/") else s.path("") + "/"
        carried = ["k1 'q'", "", "k3 $(touch Z)"]
        plain = sivre_ini.build_plain(
            {"W_TIPO_BD": "P", "W_USER_ROOT_BD": "postgres", "WDIRETORIO": directory,
             "W_SERVIDOR_OU_ESTACAO": "S", "WLETRAMAPEAMENTO": "N", "WMANTERMAPEAMENTO": "N",
             "WDIR_SERVIDOR": directory},
            carried=[c.encode() for c in carried])
        s, args = self.launch_with(plain)
        self.assertEqual(args, [self.expected_arg(carried, directory, "S")])

    def test_a_file_of_the_other_edition_is_still_the_configuration(self):
        other = "B" if EDITION == "D" else "D"
        plain = sivre_ini.build_plain({"W_SERVIDOR_OU_ESTACAO": "", "W_TIPO_BD": "P"}, edition=other,
                                      carried=[b"a", b"b", b"c"])
        s, args = self.launch_with(plain)
        self.assertEqual(len(args), 1)
        self.assertTrue(args[0].startswith(token() + SEP), "the token of the edition built, not the file's")
        self.assertEqual(self.fields(args[0]), ["a", "b", "c", ""])

    def test_an_empty_file_is_accepted(self):
        s, args = self.launch_with(b"")
        self.assertEqual(len(args), 1)
        self.assertEqual(self.fields(args[0]), ["", "", "", ""])


if __name__ == "__main__":
    unittest.main()
