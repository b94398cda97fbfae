"""The program run as a job of an interactive shell: Ctrl+Z with fg, and Ctrl+C,
while the main program runs and while the program itself has the terminal."""

import os
import shlex
import subprocess
import time
import unittest

from harness import FORM_FIELDS, GATED, HELP, NOT_FOUND, SIVRE_BIN, SessionTest, write_exec
import sivre_ini

PROMPT = "PROGRAMA PRINCIPAL: digite uma linha"

# A main program that reads a line in the terminal's own mode, records it with the
# terminal settings it read it under, and waits until the test lets it go.
READING_SCOLINUX = r"""#!/bin/sh
echo "%s"
: > "$SIVRE_STATE/scolinux.reading"
read line
stty -g > "$SIVRE_STATE/stty.during"
printf '%%s' "$line" > "$SIVRE_STATE/line.tmp"
mv "$SIVRE_STATE/line.tmp" "$SIVRE_STATE/line"
while [ ! -e "$SIVRE_STATE/release" ]; do sleep 0.05; done
""" % PROMPT

# A main program that outlives a Ctrl+C and then waits until the test lets it go;
# with "ends" in its state directory it ends at once (the reference run).
INTERRUPTED_SCOLINUX = r"""#!/bin/sh
echo "%s"
[ -e "$SIVRE_STATE/ends" ] && exit 0
trap ': > "$SIVRE_STATE/interrupted"' INT
: > "$SIVRE_STATE/scolinux.running"
while [ ! -e "$SIVRE_STATE/release" ]; do sleep 0.05; done
""" % PROMPT


class JobControlTest(SessionTest):
    def launch_as_job(self, scolinux, ends=False):
        """A start that goes straight to the launch of this main program."""
        s = self.session()
        sivre_ini.write_file(s.path("sivre.ini"))
        write_exec(s.path("scolinux"), scolinux)
        if ends:
            open(os.path.join(s.state, "ends"), "w").close()
        s.start_as_job()
        return s

    def test_ctrl_z_and_fg_while_the_main_program_reads_leave_it_the_terminal(self):
        s = self.launch_as_job(READING_SCOLINUX)
        s.wait_state("scolinux.reading")
        s.wait_for(PROMPT)
        s.keys("C-z")
        s.wait_job("stopped")  # the program stopped with its command
        s.job_fg()
        s.type("linha digitada")
        s.keys("Enter")
        self.assertEqual(s.wait_state("line"), "linha digitada", "Enter did not end the main program's read")
        with open(os.path.join(s.state, "stty.before")) as f:
            self.assertEqual(s.wait_state("stty.during"), f.read(), "the program took the terminal's modes")
        # Nothing drawn over the main program's screen.
        s.wait_for(PROMPT)
        s.wait_for("linha digitada")
        open(os.path.join(s.state, "release"), "w").close()
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())

    def test_ctrl_c_while_the_main_program_runs_reaches_it_and_the_program_waits_for_it(self):
        ref = self.launch_as_job(INTERRUPTED_SCOLINUX, ends=True)
        self.assertEqual(ref.wait_exit(), 0)
        expected = ref.grid()

        s = self.launch_as_job(INTERRUPTED_SCOLINUX)
        s.wait_state("scolinux.running")
        s.keys("C-c")
        s.wait_state("interrupted")
        self.assertFalse(os.path.exists(os.path.join(s.state, "rc")), "the program ended before its command")
        open(os.path.join(s.state, "release"), "w").close()
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())
        self.assertEqual(s.grid(), expected, "\n".join(s.screen()))

    def test_ctrl_z_and_fg_in_the_form_give_the_terminal_back_and_redraw_it_whole(self):
        s = self.session()
        s.stub_scolinux()
        s.start_as_job()
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        s.wait_for(HELP, row=24)
        form = s.grid()
        s.keys("C-z")
        s.wait_job("stopped")
        self.assertEqual(s.pane_flags("keypad_flag")["keypad_flag"], 0)
        s.job_fg()
        self.assert_screen(s, form)
        s.keys("Escape")  # the form still reads its keys
        s.wait_for(NOT_FOUND, row=24)
        s.keys("Enter")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())
        self.assertFalse(os.path.exists(s.path("sivre.ini")))

    def test_ctrl_z_while_the_cursor_is_hidden_shows_it_to_the_shell_and_fg_hides_it_again(self):
        # Narrower than the form: the cursor's field lies outside, so the form hides it.
        s = self.session(cols=30)
        s.stub_scolinux()
        s.start_as_job()
        s.wait_for(NOT_FOUND[:15], row=24)
        s.keys("Enter")
        s.wait_for(FORM_FIELDS[0][1][:20], row=FORM_FIELDS[0][0])
        self.wait_until(lambda: s.pane_flags("cursor_flag")["cursor_flag"] == 0, "the form did not hide the cursor")
        s.keys("C-z")
        s.wait_job("stopped")
        self.wait_until(lambda: s.pane_flags("cursor_flag")["cursor_flag"] == 1, "the shell got a hidden cursor")
        s.job_fg()
        self.wait_until(lambda: s.pane_flags("cursor_flag")["cursor_flag"] == 0, "fg showed the form's cursor")
        s.keys("Escape")
        s.wait_for(NOT_FOUND[:15], row=24)
        s.keys("Enter")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(s.stty_unchanged())


    def test_started_in_the_background_and_brought_forward_it_keeps_the_modes_the_shell_hands_it(self):
        # `sivre &`, then `fg`, from an interactive bash.
        s = self.session(env={"PS1": "pronto> "})
        sivre_ini.write_file(s.path("sivre.ini"))
        write_exec(s.path("scolinux"), READING_SCOLINUX)
        write_exec(os.path.join(s.state, "gated.sh"),
                   GATED.format(prog=shlex.quote(os.path.abspath(SIVRE_BIN)), limit=""))
        s.start_script("exec bash --norc --noprofile -i")
        s.wait_for("pronto> ")
        st = shlex.quote(s.state)
        s.type("stty -g > {st}/stty.shell; {st}/gated.sh & echo $! > {st}/bg.tmp; mv {st}/bg.tmp {st}/bg.pid"
               .format(st=st))
        s.keys("Enter")
        pid = int(s.wait_state("bg.pid"))
        shell_modes = s.wait_state("stty.shell")
        # The program starts while the shell's line editor holds the terminal in its own modes.
        tty = s._tmux("display-message", "-p", "-t", "main", "#{pane_tty}").stdout.strip()
        self.wait_until(lambda: terminal_modes(tty) != shell_modes, "the line editor never took the terminal")
        s.go()
        self.wait_until(lambda: process_state(pid) == "T", "the program did not wait for the foreground")
        s.type("fg")
        s.keys("Enter")
        s.wait_state("scolinux.reading")
        s.type("linha digitada")
        s.keys("Enter")
        self.assertEqual(s.wait_state("line"), "linha digitada", "Enter did not end the main program's read")
        self.assertEqual(s.wait_state("stty.during"), shell_modes, "the main program got other modes")
        open(os.path.join(s.state, "release"), "w").close()
        self.wait_until(lambda: process_state(pid) is None, "the program did not end")
        s.type("stty -g > {st}/stty.tmp; mv {st}/stty.tmp {st}/stty.end".format(st=st))
        s.keys("Enter")
        self.assertEqual(s.wait_state("stty.end"), shell_modes, "the terminal did not get the shell's modes back")

    def wait_until(self, condition, message, timeout=10.0):
        deadline = time.time() + timeout
        while not condition():
            self.assertLess(time.time(), deadline, message)
            time.sleep(0.02)


def terminal_modes(tty):
    """stty -g of a terminal, as another process sees it."""
    with open(tty) as f:
        return subprocess.run(["stty", "-g"], stdin=f, stdout=subprocess.PIPE, text=True, check=True).stdout


def process_state(pid):
    """The state letter of a process ("T" stopped), None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):  # gone before the open, or between it and the read
        return None
    return None if state == "Z" else state


if __name__ == "__main__":
    unittest.main()
