"""The test side's configuration codec against fixed vectors and the layout."""

import random
import unittest

import sivre_ini


class ScramblingTest(unittest.TestCase):
    VECTORS = [
        (b"ab", "00 1a 00 1a ff", "8c ee 2c 4f 7b"),
        (b"0123456789ABCDE", bytes(range(20)).hex(" "),
         "9a 7e 09 8b b5 93 9e 35 20 12 fb 62 51 12 18 1f 03 16 62 79"),
        (b"Chave-de-teste1", b"-SIVRE=P".hex(" "), "75 f0 61 03 9e fb 6f 1f"),
        (b"Chave-de-teste1", b"20261216__09:07:05".hex(" "),
         "6a 93 1a 63 fd 8c 63 79 c7 57 b8 eb 1c 7d ed 94 2f 56"),
    ]

    def test_known_vectors(self):
        for key, plain, scrambled in self.VECTORS:
            with self.subTest(key=key):
                self.assertEqual(sivre_ini.criptografar(bytes.fromhex(plain), key), bytes.fromhex(scrambled))
                self.assertEqual(sivre_ini.criptografar(bytes.fromhex(scrambled), key), bytes.fromhex(plain))

    def test_own_inverse_and_short_keys(self):
        rnd = random.Random(7)
        for _ in range(50):
            key = bytes(rnd.randrange(256) for _ in range(rnd.randrange(2, 30)))
            data = bytes(rnd.randrange(256) for _ in range(rnd.randrange(0, 400))) + b"\0\x1a"
            once = sivre_ini.criptografar(data, key)
            self.assertEqual(len(once), len(data))
            self.assertEqual(sivre_ini.criptografar(once, key), data)
        for key in (b"", b"x"):
            self.assertEqual(sivre_ini.criptografar(b"-SIVRE=P", key), b"")


class LayoutTest(unittest.TestCase):
    def test_writer_layout_and_reader(self):
        rec = {"W_TIPO_BD": "P", "W_USER_ROOT_BD": " postgres ", "WDIRETORIO": " /opt/app/ ",
               "W_SERVIDOR_OU_ESTACAO": "E", "WLETRAMAPEAMENTO": "N", "WMANTERMAPEAMENTO": "N"}
        plain = sivre_ini.build_plain(rec, edition="B")
        self.assertEqual(plain[:8], b"-SIVRE=P")
        self.assertEqual(plain[8:28], b"postgres".ljust(20))
        self.assertEqual(plain[188:194], b"______")
        self.assertEqual(plain[194:], b"/opt/app/__E____N______N__")
        got = sivre_ini.parse_plain(plain, edition="B")
        self.assertTrue(got["tag_found"])
        self.assertEqual(got["W_USER_ROOT_BD"], b"postgres".ljust(20))
        self.assertEqual(got["WDIRETORIO"], b"/opt/app/")
        self.assertEqual(got["W_VALOR_LEVADO_1"], b"")
        self.assertEqual(got["WMANTERMAPEAMENTO"], b"N")

    def test_dbf_edition_layout_and_reader(self):
        rec = {"W_TIPO_BD": "P", "W_USER_ROOT_BD": "postgres", "WDIRETORIO": "/opt/app/",
               "W_SERVIDOR_OU_ESTACAO": "S", "WLETRAMAPEAMENTO": "N", "WMANTERMAPEAMENTO": "N"}
        plain = sivre_ini.build_plain(rec, edition="D")
        self.assertEqual(plain[:188], b"-SIVREF" + b" " * 181)  # no database values
        self.assertEqual(plain[188:], b"______/opt/app/__S____N______N__")
        got = sivre_ini.parse_plain(plain, edition="D")
        self.assertTrue(got["tag_found"])
        self.assertEqual([got[n] for n, _ in sivre_ini.HEAD_FIELDS], [b" ", b" " * 20, b" " * 20, b" " * 20, b" " * 120])
        self.assertEqual(got["W_SERVIDOR_OU_ESTACAO"], b"S")
        # Each edition looks for its own tag only.
        self.assertFalse(sivre_ini.parse_plain(plain, edition="B")["tag_found"])
        self.assertFalse(sivre_ini.parse_plain(sivre_ini.build_plain(rec, edition="B"), edition="D")["tag_found"])

    def test_reader_edges(self):
        head = sivre_ini.build_plain({"W_TIPO_BD": "M"}, edition="B")[:188]
        got = sivre_ini.parse_plain("XY" + head.decode() + "v1__v2__", edition="B")
        self.assertEqual(got["W_TIPO_BD"], b"M")
        self.assertEqual(got["W_VALOR_LEVADO_1"], b"  v1")
        self.assertNotIn("W_VALOR_LEVADO_3", got)
        got = sivre_ini.parse_plain(sivre_ini.build_plain({}, edition="D"), edition="B")
        self.assertFalse(got["tag_found"])
        self.assertEqual(got["W_IP_BANCO_DADOS"], b" " * 120)
        self.assertEqual(got["WMANTERMAPEAMENTO"], b"")
        got = sivre_ini.parse_plain(head + b"a____b___c__", edition="B")
        self.assertEqual([got[n] for n in sivre_ini.LIST_FIELDS[:4]], [b"a", b"", b"b", b"_c"])


if __name__ == "__main__":
    unittest.main()
