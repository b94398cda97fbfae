"""The README's set-up commands as a newcomer meets them: the demo completed from a
clone at a long path by typing what it prints, on a machine without GoogleTest and
Python for the build; and tools/test stopping with one line when a tool is missing."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from harness import FORM_FIELDS, HELP, NOT_FOUND, QUESTION, SessionTest, write_exec

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CLONE_LENGTH = 70
STUB_SHOWN = "Programa principal (demonstracao) recebeu 1 argumento(s):"
PROMPT = "$"


def copy_sources(dest):
    """The sources as a clone holds them: no build trees, no git data."""
    def ignore(folder, names):
        top = os.path.abspath(folder) == SOURCE
        return [n for n in names if n == "__pycache__" or (top and (n in (".git", "out") or n.startswith("build")))]
    shutil.copytree(SOURCE, dest, symlinks=True, ignore=ignore)


def remove_links_into(folder, target):
    """The links in the folder that lead into the target: what the demo left outside it."""
    for n in os.listdir(folder):
        p = os.path.join(folder, n)
        if os.path.islink(p) and os.readlink(p).startswith(target + "/"):
            os.unlink(p)


class DemoTest(SessionTest):
    def wait_until(self, s, what, check, timeout=20.0):
        """Polls the pane's text, wrapped lines joined as the user reads them, until check
        gives something other than None; gives that."""
        deadline = time.time() + timeout
        while True:
            text = s._tmux("capture-pane", "-p", "-J", "-t", "main").stdout
            got = check(text)
            if got is not None:
                return got
            if time.time() > deadline:
                self.fail("%s did not show; screen:\n%s" % (what, text))
            time.sleep(0.05)

    def wait_printed(self, s, pattern, timeout=20.0):
        """The first group of the pattern once the pane shows it."""
        return self.wait_until(s, pattern, lambda t: (re.search(pattern, t) or [None, None])[1], timeout)

    def assert_fits(self, s, first):
        """The pane's lines from the first that starts with first on, as printed (wrapped
        lines joined), fit 80 columns."""
        lines = s._tmux("capture-pane", "-p", "-J", "-t", "main").stdout.splitlines()
        at = [i for i, l in enumerate(lines) if l.startswith(first)]
        self.assertTrue(at, "\n".join(lines))
        self.assertEqual([l for l in lines[at[0]:] if len(l.rstrip()) > 80], [])

    def wait_prompt(self, s):
        self.wait_until(s, "the prompt", lambda t: True if PROMPT in [l.rstrip() for l in t.splitlines()] else None)

    def test_a_clone_at_a_long_path_completes_the_demo_by_typing_what_it_prints(self):
        s = self.session(env={"PS1": PROMPT + " "})
        name = "clone-" + "x" * max(1, CLONE_LENGTH - len(s.root) - len("/clone-"))
        clone = os.path.join(s.root, name)
        self.assertGreaterEqual(len(clone), CLONE_LENGTH)
        copy_sources(clone)
        self.addCleanup(remove_links_into, "/tmp", clone)

        # Configured as on a machine without GoogleTest and Python: one line says so.
        conf = subprocess.run([os.path.join(clone, "tools", "configure"), "build",
                               "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                               "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON"],
                              cwd=clone, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(conf.returncode, 0, conf.stderr)
        self.assertEqual(conf.stderr.strip().splitlines(),
                         ["sivre: tests not built: GoogleTest (libgtest-dev) and Python 3 not found"])

        # A user at a shell prompt in the clone, as the README has it.
        s.workdir = clone
        s.start(program="/bin/sh")
        # Cleared first, so that what the demo prints can be measured.
        s.type("clear; ./tools/demo")
        s.keys("Enter")
        server_dir = self.wait_printed(s, r"Diretorio Servidor \.+ type (\S+)", timeout=240)
        s.wait_for("Press Enter to start sivre")
        self.assertLessEqual(len(server_dir), 40)
        self.assert_fits(s, "")
        s.keys("Enter")
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        s.wait_for(HELP, row=24)
        s.wait_for(FORM_FIELDS[-1][1], row=FORM_FIELDS[-1][0])
        # Kind and drive letter kept; Enter moves on to the server directory.
        s.keys(*["Enter"] * 5)
        s.type(server_dir)
        s.keys("Enter")
        s.type("P")
        s.keys("PageDown")
        s.wait_for(QUESTION, row=24)
        s.type("S")
        s.wait_for(STUB_SHOWN, timeout=20)
        s.keys("Enter")

        again = self.wait_printed(s, r"Start it again[^:]*:\s*(\(cd .*? && \.\./\.\./sivre\))")
        station = os.path.join(clone, "build", "demo", "estacao")
        self.assertTrue(os.path.isfile(os.path.join(station, "sivre.ini")))
        with open(os.path.join(station, "scolinux"), "rb") as a, \
                open(os.path.join(clone, "build", "demo", "servidor", "sivre", "scolinux"), "rb") as b:
            self.assertEqual(a.read(), b.read())

        # The second start reads the file it wrote: no form, straight to the main program,
        # whose screen is cleared of what the first run left.
        s.type(again)
        s.keys("Enter")
        self.wait_until(s, "the main program's screen", lambda t: True if t.startswith(STUB_SHOWN)
                        and "Start it again" not in t else None)
        s.keys("Enter")
        self.wait_prompt(s)

        # A start that ends before the main program (Esc in the form) says how to start over.
        s.type("clear; ./tools/demo")
        s.keys("Enter")
        s.wait_for("Press Enter to start sivre", timeout=60)
        s.keys("Enter")
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        s.wait_for(HELP, row=24)
        s.keys("Escape")
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        self.wait_printed(s, r"(Remove the demo)")
        self.assert_fits(s, "sivre ended before the main program")
        self.assertNotIn("Start it again", s._tmux("capture-pane", "-p", "-J", "-t", "main").stdout)
        self.wait_prompt(s)
        s.type("exit")
        s.keys("Enter")
        self.assertEqual(s.wait_exit(), 0)


class ToolsTestTest(unittest.TestCase):
    """tools/test on a PATH without one of its tools, and no apt-get to install it: one line
    names it, nothing is built."""

    def test_a_missing_tool_stops_it_with_one_line(self):
        work = tempfile.mkdtemp(prefix="sivre-tools-")
        self.addCleanup(shutil.rmtree, work, True)
        # Only the scripts: should the check let it through, nothing is there to build.
        shutil.copytree(os.path.join(SOURCE, "tools"), os.path.join(work, "src", "tools"))
        everything = {}
        for d in os.environ.get("PATH", "/usr/bin:/bin").split(":"):
            if os.path.isdir(d):
                for n in os.listdir(d):
                    everything.setdefault(n, os.path.join(d, n))
        for gone in (["tmux"], ["python3"], ["unzip"], ["tmux", "unzip"]):
            with self.subTest(gone):
                bin_dir = os.path.join(work, "bin-" + "-".join(gone))
                os.makedirs(bin_dir)
                # No package tools either: nothing can be installed on this machine.
                for n, p in everything.items():
                    if n not in gone and n not in ("apt-get", "apt-cache", "dpkg"):
                        os.symlink(p, os.path.join(bin_dir, n))
                r = subprocess.run([os.path.join(work, "src", "tools", "test")], env={"PATH": bin_dir},
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
                self.assertNotEqual(r.returncode, 0)
                self.assertEqual(r.stdout.splitlines(),
                                 ["tools/test: missing %s; as root or with sudo it installs what is missing"
                                  % ", ".join(gone)])

    def test_what_is_missing_is_installed_with_apt_get(self):
        """As root, with Debian's package tools (stubs that record their calls): only the
        packages that dpkg does not know go to apt-get, after one update; none, no call."""
        work = tempfile.mkdtemp(prefix="sivre-tools-")
        self.addCleanup(shutil.rmtree, work, True)
        calls = os.path.join(work, "calls")
        stubs = os.path.join(work, "stubs")
        os.makedirs(stubs)
        write_exec(os.path.join(stubs, "id"), "#!/bin/sh\necho 0\n")
        write_exec(os.path.join(stubs, "dpkg"),
                           '#!/bin/sh\nfor p; do case " $ABSENT " in *" $p "*) exit 1;; esac; done\n')
        write_exec(os.path.join(stubs, "apt-get"), '#!/bin/sh\necho "apt-get $*" >> "%s"\n' % calls)
        for absent, expected in (("tmux unzip", ["apt-get update -qq", "apt-get install -y -qq tmux unzip"]),
                                 ("", [])):
            with self.subTest(absent=absent):
                if os.path.exists(calls):
                    os.remove(calls)
                env = dict(os.environ, PATH=stubs + ":" + os.environ.get("PATH", "/usr/bin:/bin"), ABSENT=absent)
                r = subprocess.run([os.path.join(SOURCE, "tools", "prerequisites"), "test"], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
                self.assertEqual(r.returncode, 0, r.stdout)
                got = open(calls).read().splitlines() if os.path.exists(calls) else []
                self.assertEqual(got, expected)
                if absent:
                    self.assertIn("tools/prerequisites: installing tmux unzip with apt-get", r.stdout)

    def test_every_stage_runs_and_the_last_line_counts_them_all(self):
        """With cmake, ctest and tools/fuzz as stubs: the DBF build fails and a sanitizer
        test fails, yet every stage runs, each failure is counted and the status is not 0."""
        work = tempfile.mkdtemp(prefix="sivre-tools-")
        self.addCleanup(shutil.rmtree, work, True)
        src = os.path.join(work, "src")
        shutil.copytree(os.path.join(SOURCE, "tools"), os.path.join(src, "tools"))
        stubs = os.path.join(work, "bin")
        os.makedirs(stubs)
        write_exec(os.path.join(stubs, "cmake"), """#!/bin/sh
[ "$1 $2" != "--build build-dbf" ]
""")
        write_exec(os.path.join(stubs, "ctest"), """#!/bin/sh
case "$2" in
  build) echo "100% tests passed, 0 tests failed out of 3" ;;
  build-asan) echo "67% tests passed, 1 tests failed out of 3"; exit 8 ;;
  *) echo "No tests were found!!!"; exit 8 ;;
esac
""")
        write_exec(os.path.join(src, "tools", "fuzz"), """#!/bin/sh
[ "$1" = --available ] || echo "fuzz: 4 passed, 0 failed"
""")
        log = os.path.join(src, "build", "Testing", "Temporary")
        os.makedirs(log)
        with open(os.path.join(log, "LastTest.log"), "w") as f:
            f.write("[  SKIPPED ] Suite.Case (0 ms)\n")
        env = {k: v for k, v in os.environ.items() if k not in ("CXX", "SIVRE_NO_SKIP")}
        env["PATH"] = stubs + ":" + env.get("PATH", "/usr/bin:/bin")
        # A skipped test counts as failed only with SIVRE_NO_SKIP=1.
        cases = [
            ("", ["3 passed, 0 failed", "0 passed, 1 failed", "2 passed, 1 failed", "4 passed, 0 failed"],
             "9 passed, 2 failed"),
            ("1", ["3 passed, 1 failed", "0 passed, 1 failed", "2 passed, 1 failed", "4 passed, 0 failed"],
             "9 passed, 3 failed"),
        ]
        for no_skip, stages, last in cases:
            with self.subTest(no_skip=no_skip):
                r = subprocess.run([os.path.join(src, "tools", "test")], env=dict(env, SIVRE_NO_SKIP=no_skip),
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
                lines = r.stdout.splitlines()
                self.assertNotEqual(r.returncode, 0, r.stdout)
                self.assertEqual(lines[-1], last, r.stdout)
                self.assertEqual([m.group(1) for m in map(re.compile(r"\[\d/4\] done in \S+: (.*)").match, lines) if m],
                                 stages, r.stdout)
                self.assertEqual([l for l in lines if len(l) > 80], [])


if __name__ == "__main__":
    unittest.main()
