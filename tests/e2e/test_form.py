"""The configuration form at the first start, in a real terminal."""

import os
import time
import unittest

from harness import (EDITION, EDITION_TEXT, FORM_FIELDS, HELP, NOT_FOUND, QUESTION, TITLE, SessionTest,
                     SEP, build_settings, token)
import sivre_ini

START, STD, FIELD, STATUS = 0x07, 0x1F, 0x3F, 0x3F


def expected_form(local_dir):
    """The first pass of the form as the frame, title, key-help and form routines lay it out."""
    grid = [[(" ", START) for _ in range(80)] for _ in range(25)]

    def put(r, c, text, attr):
        for i, ch in enumerate(text):
            if 0 <= c + i <= 79:
                grid[r][c + i] = (ch, attr)

    put(2, 1, " " * 71, STD)                      # title row: columns 72-78 keep the screen before
    put(2, 2, "SIVRE   ", STD)
    put(2, 24, TITLE, STD)
    for r in range(4, 24):
        put(r, 0, " " * 80, STD)
    put(1, 0, "┌" + "─" * 78 + "┐", STD)
    put(23, 0, "└" + "─" * 78 + "┘", STD)
    for r in range(2, 23):
        put(r, 0, "│", STD)
        put(r, 79, "│", STD)
    put(3, 1, "─" * 78, STD)
    put(24, 0, " " * 80, STATUS)
    put(24, 18, HELP, STATUS)
    put(4, EDITION_TEXT[1], EDITION_TEXT[0], STD)
    put(4, 5, "Diretorio Local.: " + local_dir, STD)
    for row, label, col, value in FORM_FIELDS:
        put(row, 5, label, STD)
        put(row, col, value, FIELD)
    return grid


class FormTest(SessionTest):
    def local_dir(self, s):
        return os.path.realpath(s.workdir) + "/"

    def wait_file(self, s, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(s.path("sivre.ini")):
                return
            time.sleep(0.05)
        self.fail("sivre.ini was not written; screen:\n" + "\n".join(s.screen()))

    def wait_exit_without(self, s, text, timeout=40.0):
        """The exit status; fails when the text shows on the way."""
        rc = os.path.join(s.state, "rc")
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(rc):
                return s.wait_exit()
            self.assertFalse(any(text in l for l in s.screen()), "%r showed again" % text)
            time.sleep(0.05)
        self.fail("the program did not end; screen:\n" + "\n".join(s.screen()))

    def test_first_start_page_down_and_yes_write_the_defaults(self):
        s = self.open_form()
        s.keys("PageDown")
        s.wait_for(QUESTION, row=24)
        s.type("S")
        self.wait_file(s)
        self.assertEqual(self.wait_exit_without(s, NOT_FOUND), 0)
        self.assertTrue(s.stty_unchanged())
        d = self.local_dir(s)
        plain = sivre_ini.read_plain(s.path("sivre.ini"))
        self.assertEqual(plain, sivre_ini.build_plain({
            "W_TIPO_BD": " ", "WDIRETORIO": d, "W_SERVIDOR_OU_ESTACAO": "E", "W_IP_SERVIDOR": "",
            "WLETRAMAPEAMENTO": "N", "WCOMPARTILHAMENTO": "", "WDIR_SERVIDOR": "", "WMANTERMAPEAMENTO": "N"}))
        # The edition's tag; the blank database values, or the DBF edition's blanks.
        self.assertEqual(plain[:188], sivre_ini.TAG[EDITION] + b" " * 181)
        self.assertEqual(plain[188:], b"______" + d.encode() + b"__E____N______N__")

    def test_server_road_in_a_real_terminal(self):
        s = self.open_form()
        # The kind; the address field's rule carries the cursor over the network fields:
        # to the database type, or in the DBF edition past the last field, ending the reading.
        s.type("s")
        s.wait_for("Diretorio Servidor.: " + self.local_dir(s), row=14)
        if EDITION != "D":
            s.type("p")
            s.keys("PageDown")
        s.wait_for(QUESTION, row=24)
        s.type("s")
        self.wait_file(s)
        self.assertEqual(s.wait_exit(timeout=40), 0)
        d = self.local_dir(s)
        got = sivre_ini.read_file(s.path("sivre.ini"))
        self.assertTrue(got["tag_found"])
        self.assertEqual(got["W_SERVIDOR_OU_ESTACAO"], b"S")
        self.assertEqual(got["WDIR_SERVIDOR"], d.encode())
        settings = build_settings()
        if EDITION == "D":
            head = [b" ", b" " * 20, b" " * 20, b" " * 20, b" " * 120]
        else:
            head = [b"P", b"postgres".ljust(20), settings["SENHA_PADRAO_BD"].encode().ljust(20), b"sivre".ljust(20),
                    settings["IP_PADRAO_POSTGRESQL"].encode().ljust(120)]
        self.assertEqual([got[name] for name, _ in sivre_ini.HEAD_FIELDS], head)
        args = s.scolinux_args()
        self.assertIsNotNone(args, "the main program did not run")
        self.assertEqual(args, [SEP.join([token(), "", "", "", d, "S", ""])])

    def test_esc_shows_the_message_again_and_ends_without_file_or_launch(self):
        s = self.open_form()
        s.keys("Escape")
        s.wait_gone("Servidor/Estacao")
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())
        self.assertFalse(os.path.exists(s.path("sivre.ini")))
        self.assertIsNone(s.scolinux_args())

    def test_any_key_ends_the_message_wait_even_one_without_a_meaning(self):
        for key in ("F12", "S-F3"):
            with self.subTest(key=key):
                s = self.session()
                s.stub_scolinux()
                s.start()
                s.wait_for(NOT_FOUND, row=24)
                started = time.time()
                s.keys(key)
                s.wait_for(HELP, row=24, timeout=3)
                self.assertLess(time.time() - started, 3.0)

    def test_control_keys_reach_the_form_not_the_terminal(self):
        # Ctrl+S is Left; with the terminal's flow control on it would freeze the screen.
        s = self.open_form()
        s.keys("Enter")  # to the server's address
        s.type("12")
        s.keys("C-s")
        s.type("9")
        s.wait_for("Ip do Servidor............: 19 ", row=10)

    def test_screen_of_the_form_cell_by_cell(self):
        s = self.session()
        s.stub_scolinux()
        message = s.start_to_form()
        self.assertEqual(message[24].index(NOT_FOUND), 15)
        self.assert_screen(s, expected_form(self.local_dir(s)))
        s.keys("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_frame_in_a_c_locale_is_drawn_with_lines(self):
        s = self.open_form(lang="C")
        # A frame cell that went out as "?" or as a bare letter of the line set fails here.
        self.assert_screen(s, expected_form(self.local_dir(s)))
        s.keys("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())


if __name__ == "__main__":
    unittest.main()
