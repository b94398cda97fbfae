"""The update step in a real terminal: a station refreshing its executables from
a server directory reached through "N:", the drive mapping, and a server running
a waiting version updater."""

import calendar
import os
import shlex
import shutil
import subprocess
import time
import unittest

import sivre_ini
from harness import (MODULES, OTHERS, SERVER_TIME, SIVRE_BIN, STUB_SCOLINUX, SessionTest, build_settings, read_bytes,
                     write_bytes, write_exec)

# A drive mapping that records its arguments, writes on both streams, and makes
# the entry that the drive names reach the root, as a mapped drive would.
STUB_NET = r"""#!/bin/sh
printf '%s\0' "$@" > "$SIVRE_STATE/net.args"
echo NET-SAID-THIS-ON-STDOUT
echo NET-SAID-THIS-ON-STDERR >&2
[ -e "$SIVRE_STATE/net.fails" ] || ln -s / "$2"
"""

# A version updater that records its argument and the marker it found, and
# completes (removing the marker) unless told otherwise.
STUB_ATUALIZA = r"""#!/bin/sh
printf '%s\0' "$@" > "$SIVRE_STATE/atualiza.args"
cp __inicio_atualizacao.ini "$SIVRE_STATE/marker" 2>/dev/null
[ -e "$SIVRE_STATE/atualiza.fails" ] || rm -f __inicio_atualizacao.ini
"""


# Runs the program once the pane's output is recorded, then marks the end of its
# output with a pane title, a sequence that shows nothing: once the mark is in the
# record, so is everything the program sent before it.
RECORDED = """#!/bin/sh
while [ ! -e "$SIVRE_STATE/go" ]; do sleep 0.01; done
{prog}
rc=$?
printf '\\033]2;%s\\033\\\\' {end}
exit $rc
"""
END_OF_RUN = "sivre-e2e-run-ended"


def server_bytes(name):
    if name == "scolinux":
        return STUB_SCOLINUX.encode()
    return ("#!/bin/sh\n# %s from the server\n" % name).encode() + bytes(range(256)) * 9


def read_args(path):
    if not os.path.exists(path):
        return None
    return [a.decode("latin-1") for a in read_bytes(path).split(b"\0")[:-1]]


class UpdateTest(SessionTest):
    # --- fixtures ----------------------------------------------------------
    def station(self, **kw):
        return super().station(server_bytes, STUB_NET, **kw)

    def server(self):
        s = self.session(env={"TZ": "UTC"})
        s.stub_scolinux()
        sivre_ini.write_file(s.path("sivre.ini"), {"W_SERVIDOR_OU_ESTACAO": "S", "WDIRETORIO": s.workdir,
                                                   "WLETRAMAPEAMENTO": "N", "WDIR_SERVIDOR": s.workdir,
                                                   "W_TIPO_BD": "P"})
        s.stub_command("atualiza", STUB_ATUALIZA)
        return s

    def start_recorded(self, s):
        """Starts the program with everything it sends to the terminal recorded."""
        for f in ("go", "scolinux.args", "net.args", "atualiza.args", "marker", "rc"):
            p = os.path.join(s.state, f)
            if os.path.exists(p):
                os.remove(p)
        if s.started:
            s.stop_server()
            s.socket += "x"  # a fresh server; the old one may still be going away
        recorded = os.path.join(s.state, "recorded.sh")
        write_exec(recorded, RECORDED.format(prog=shlex.quote(os.path.abspath(SIVRE_BIN)), end=END_OF_RUN))
        s.start(program=recorded)
        stream = os.path.join(s.state, "stream.%d" % time.time_ns())
        s._tmux("pipe-pane", "-t", "main", "-o", "cat >> %s" % shlex.quote(stream))
        s.go()
        return stream

    def run_to_end(self, s):
        stream = self.start_recorded(s)
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())
        deadline = time.time() + 30
        while True:
            out = read_bytes(stream).decode("latin-1") if os.path.exists(stream) else ""
            if END_OF_RUN in out:
                return out
            if time.time() > deadline:
                self.fail("the end of the run did not reach the record; got:\n%r" % out[-500:])
            time.sleep(0.02)

    def assert_same_as_server(self, s, name):
        local = s.path(name)
        self.assertEqual(read_bytes(local), server_bytes(name), name)
        self.assertEqual(int(os.stat(local).st_mtime), SERVER_TIME, name)
        self.assertTrue(os.access(local, os.X_OK), name)

    # --- the station ----------------------------------------------------------
    def test_a_station_copies_once_then_only_what_still_differs(self):
        s = self.station()
        out = self.run_to_end(s)
        self.assertIsNotNone(s.scolinux_args(), "the copied main program did not run")
        self.assertIn('Espere, Atualizando "scolinux"', out)
        self.assertIsNone(read_args(os.path.join(s.state, "net.args")))
        self.assert_same_as_server(s, "scolinux")
        for m in MODULES:
            self.assert_same_as_server(s, m)
        self.assertEqual(read_bytes(s.path("sivrel_novo")), server_bytes("sivrel"))
        self.assertEqual(read_bytes(s.path("sivrew_novo.exe")), server_bytes("sivrew.exe"))
        left = sorted(os.listdir(s.workdir))
        self.assertEqual(left, sorted(["N:", "sivre.ini", "scolinux", "sivrel_novo", "sivrew_novo.exe"] + MODULES))

        # The second start: the console and Windows executables still differ locally,
        # so only their staging copies are made again.
        kept = {n: os.stat(s.path(n)) for n in ["scolinux"] + MODULES}
        write_bytes(s.path("sivrel_novo"), b"stale")
        write_bytes(s.path("sivrew_novo.exe"), b"stale")
        out = self.run_to_end(s)
        self.assertIsNotNone(s.scolinux_args())
        self.assertNotIn('"scolinux"', out)
        self.assertIn("Espere, Atualizando", out)
        for n, st in kept.items():
            now = os.stat(s.path(n))
            self.assertEqual((now.st_ino, now.st_mtime_ns, now.st_ctime_ns), (st.st_ino, st.st_mtime_ns, st.st_ctime_ns), n)
        self.assertEqual(read_bytes(s.path("sivrel_novo")), server_bytes("sivrel"))
        self.assertEqual(read_bytes(s.path("sivrew_novo.exe")), server_bytes("sivrew.exe"))

        # Once the local executables equal the server's, a start copies nothing and says nothing.
        for n in ("sivrel", "sivrew.exe"):
            shutil.copy2(s.srv + n, s.path(n))
        write_bytes(s.path("sivrel_novo"), b"stale")
        out = self.run_to_end(s)
        self.assertIsNotNone(s.scolinux_args())
        self.assertNotIn("Espere", out)
        self.assertEqual(read_bytes(s.path("sivrel_novo")), b"stale")

    def test_a_station_without_the_drive_maps_it_with_its_values_as_plain_words(self):
        nasty = " 'q' \"dq\" $(touch W) `touch V`;"
        for letter, address, share, dirs in (("N", "10.1.2.3", "progs", ""),
                                             ("N $(touch X)", "10.0.0.1 `touch Y`", "pro gs 'a' \"b\" ;touch Z", nasty)):
            with self.subTest(letter=letter):
                s = self.session()  # only for a root that holds the odd directories
                s = self.station(workdir=os.path.join(s.root, "inst" + dirs), link=False, server_dir="srv" + dirs,
                                 WLETRAMAPEAMENTO=letter, W_IP_SERVIDOR=address, WCOMPARTILHAMENTO=share)
                out = self.run_to_end(s)
                self.assertEqual(read_args(os.path.join(s.state, "net.args")),
                                 ["use", letter + ":", "\\\\" + address + "/" + share])
                self.assertNotIn("NET-SAID-THIS-ON-STDOUT", out)
                self.assertIn("NET-SAID-THIS-ON-STDERR", out)
                self.assertIsNotNone(s.scolinux_args(), "the road stopped after the mapping")
                self.assert_same_as_server(s, "scolinux")
                self.assert_same_as_server(s, "sivrefis.exe")
                self.assertEqual(read_bytes(s.path("sivrel_novo")), server_bytes("sivrel"))
                for stray in ("X", "Y", "Z", "W", "V"):
                    for where in (s.workdir, s.root, os.path.dirname(s.workdir)):
                        self.assertFalse(os.path.exists(os.path.join(where, stray)), stray)

    def test_a_mapping_that_does_not_help_ends_without_a_launch(self):
        s = self.station(link=False)
        open(os.path.join(s.state, "net.fails"), "w").close()
        self.start_recorded(s)
        s.wait_for('Nao Achou no Servidor "N:%sscolinux"' % s.srv, row=24)
        self.assertEqual(s.wait_exit(), 0)
        self.assertIsNone(s.scolinux_args())
        self.assertTrue(s.stty_unchanged())

    def test_a_full_disk_keeps_no_partial_main_program_and_the_next_start_recovers(self):
        disk = os.path.join(self.session().root, "disk")
        self.small_disk(disk, "64k")
        s = self.station(workdir=disk)
        write_bytes(s.srv + "scolinux", STUB_SCOLINUX.encode() + b"#" * 300000, SERVER_TIME)
        self.start_recorded(s)
        s.wait_for('Erro Ao Copiar o Arquivo "N:%s' % s.srv, row=24)
        self.assertEqual(s.wait_exit(), 0)
        self.assertIsNone(s.scolinux_args())
        self.assertFalse(os.path.exists(s.path("scolinux")))

        subprocess.run(["mount", "-o", "remount,size=2m", disk], check=True)
        self.run_to_end(s)
        self.assertIsNotNone(s.scolinux_args())
        self.assertEqual(os.path.getsize(s.path("scolinux")), os.path.getsize(s.srv + "scolinux"))

    def test_the_file_size_limit_ends_a_copy_like_a_full_disk(self):
        s = self.station()
        write_bytes(s.srv + "scolinux", STUB_SCOLINUX.encode() + b"#" * (1 << 20), SERVER_TIME)
        s.start_script("ulimit -f 200\nexec {prog}")  # 200 blocks of 512 bytes
        s.wait_for('Erro Ao Copiar o Arquivo "N:%sscolinux"' % s.srv, row=24)
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())
        self.assertIsNone(s.scolinux_args())
        self.assertEqual(sorted(os.listdir(s.workdir)), ["N:", "sivre.ini"], "a partial copy stayed")

    # --- the server -------------------------------------------------------------
    def package(self, s):
        for f in ("atualiza.exe", "bd_ve1.zip", "bd_ve2.tar.gz", "bd_ve3", "ver9.svr", "ATUALIZA.EXE"):
            write_bytes(s.path(f), b"pkg")

    def answer(self, s, key):
        s.wait_for("Existe Versao para Ser Atualizada, Deseja Atualizar ? (S/N)", row=24)
        s.type(key)

    def test_a_server_without_a_waiting_updater_asks_nothing(self):
        s = self.server()
        self.run_to_end(s)
        self.assertIsNotNone(s.scolinux_args())
        self.assertIsNone(read_args(os.path.join(s.state, "atualiza.args")))
        self.assertFalse(os.path.exists(s.path("__inicio_atualizacao.ini")))

    def test_a_server_whose_user_declines_runs_nothing(self):
        s = self.server()
        self.package(s)
        self.start_recorded(s)
        self.answer(s, "n")
        self.assertEqual(s.wait_exit(), 0)
        self.assertIsNotNone(s.scolinux_args())
        self.assertIsNone(read_args(os.path.join(s.state, "atualiza.args")))
        self.assertFalse(os.path.exists(s.path("__inicio_atualizacao.ini")))
        self.assertTrue(os.path.exists(s.path("atualiza.exe")))

    def test_a_completed_update_clears_the_package(self):
        s = self.server()
        self.package(s)
        before = time.time()
        self.start_recorded(s)
        self.answer(s, "S")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read_args(os.path.join(s.state, "atualiza.args")), [build_settings()["CHAVE_ACESSO_BD"]])
        marker = read_bytes(os.path.join(s.state, "marker"))
        self.assertEqual(len(marker), 18)
        plain = sivre_ini.criptografar(marker, build_settings()["CHAVE_CRIPTOGRAFIA"]).decode("latin-1")
        self.assertRegex(plain, r"^\d{8}__\d\d:\d\d:\d\d$")
        stamp = calendar.timegm(time.strptime(plain, "%Y%m%d__%H:%M:%S"))  # the session runs in UTC
        self.assertLessEqual(abs(stamp - before), 30)
        for gone in ("atualiza.exe", "bd_ve1.zip", "bd_ve2.tar.gz", "ver9.svr", "__inicio_atualizacao.ini"):
            self.assertFalse(os.path.exists(s.path(gone)), gone)
        for kept in ("bd_ve3", "ATUALIZA.EXE"):
            self.assertTrue(os.path.exists(s.path(kept)), kept)
        self.assertIsNotNone(s.scolinux_args())

    def test_an_update_that_does_not_complete_keeps_the_package_and_still_launches(self):
        s = self.server()
        self.package(s)
        open(os.path.join(s.state, "atualiza.fails"), "w").close()
        self.start_recorded(s)
        self.answer(s, "S")
        s.wait_for("Atualizacao Nao Foi Concluida", row=24)
        self.assertEqual(s.wait_exit(), 0)
        self.assertIsNotNone(s.scolinux_args())
        for kept in ("atualiza.exe", "bd_ve1.zip", "ver9.svr", "__inicio_atualizacao.ini"):
            self.assertTrue(os.path.exists(s.path(kept)), kept)

    def test_a_server_without_its_main_program_ends_before_the_question(self):
        s = self.server()
        self.package(s)
        os.remove(s.path("scolinux"))
        self.start_recorded(s)
        s.wait_for('Nao Achou o Arquivo "%s/scolinux" para Executar' % s.workdir, row=24)
        self.assertEqual(s.wait_exit(), 0)
        self.assertIsNone(read_args(os.path.join(s.state, "atualiza.args")))
        self.assertTrue(os.path.exists(s.path("atualiza.exe")))


if __name__ == "__main__":
    unittest.main()
