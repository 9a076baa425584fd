#!/usr/bin/env python3
"""Faults: each program run under conditions a player or a shell can cause,
each expected to end cleanly (the right exit, the teardown where one is due, a
clear message where one is due, the terminal as it was) and never to crash or
hang.

    faults.py --bin-dir BUILD [--only NAME]

Every run has a time limit: a run that goes over it is a hang and fails.

How a reader that goes away ends the run: standard output keeps the default
action of SIGPIPE, as a filter does, so the first write after the reader
left ends the program at once and silently (exit status 128 + SIGPIPE from
the shell). At a terminal the console front end gives the terminal back
before the signal acts. When standard output cannot be written (closed
before the start, a full disk), the game runs to its normal end, and then
says once on standard error what failed and exits with status 1.

Piped input is typed as a typist would: quit ends the session where it
stands, and what follows is left unread for the final read.
"""
import argparse
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

TEARDOWN = b"\nPress Enter to quit..."
BANNER = b"[Whistling Wind Tavern, Alcove]\r\n"
LIMIT = 60  # seconds; more is a hang

PROGRAMS = {
    "vorlindar": "src/vorlindar",
    "vorlindar-early": "early/vorlindar-early",
}
FAULT_PROGRAMS = {
    "vorlindar": "src/vorlindar-faults",
    "vorlindar-early": "early/vorlindar-early-faults",
}
# Each constructor's report when its allocation fails: the rule that makes it
# fail, the description and the line.
ALLOCATION_REPORTS = {
    "vorlindar": [
        ("player", "creature:1", "Failed to allocate memory for the player structure.", 23),
        ("mail", "item:1", "Failed to allocate memory for the equipment structure.", 239),
        ("helmet", "item:2", "Failed to allocate memory for the equipment structure.", 239),
        ("boots", "item:3", "Failed to allocate memory for the equipment structure.", 239),
        ("room", "room", "Failed to allocate memory for the equipment structure.", 296),
        ("spawn group", "spawn_group", "", 325),
    ],
    "vorlindar-early": [
        ("player", "creature:1", "Failed to allocate memory for the player structure.", 24),
        ("first item", "item:1", "Failed to allocate memory for the equipment structure.", 121),
        ("second item", "item:2", "Failed to allocate memory for the equipment structure.", 121),
        ("third item", "item:3", "Failed to allocate memory for the equipment structure.", 121),
        ("room", "room", "Failed to allocate memory for the equipment structure.", 178),
        ("spawn", "spawn_group", "", 207),
    ],
}
# With every allocation failing: vorlindar skips the gear of the missing player
# (nothing to hold it); the early edition makes its items first.
EVERY_FAILURE = {
    "vorlindar": [("Failed to allocate memory for the player structure.", 23),
                  ("Failed to allocate memory for the equipment structure.", 296), ("", 325)],
    "vorlindar-early": [("Failed to allocate memory for the player structure.", 24)] +
                       [("Failed to allocate memory for the equipment structure.", 121)] * 3 +
                       [("Failed to allocate memory for the equipment structure.", 178),
                        ("", 207)],
}
# What follows the echo of an unknown verb.
UNKNOWN_ANSWER = {"vorlindar": b"What?\r\n\r\n", "vorlindar-early": b"\r\n"}
SESSION = b"look\nhealth\ninventory\nequipment\nswap\nwear boots\nattack goblin\nx\n"


def error_block(description, line):
    return ("\n\n   ----------------------------------------\n"
            "   Error!\n"
            "   Description:  %s\n"
            "   File:  src/unsorted\n"
            "   Line:  %d\n"
            "   ----------------------------------------\n\n" % (description, line)).encode()


class Failures:
    def __init__(self):
        self.items = []

    def expect(self, cond, what):
        if not cond:
            self.items.append(what)


def sh(command, exe, *args, stdin=None, env=None):
    """Runs `command` in sh with $0 = exe and $1... = args; (exit status, out, err)."""
    proc = subprocess.run(["sh", "-c", command, exe, *args], input=stdin, capture_output=True,
                          timeout=LIMIT, env=env, check=False)
    return proc.returncode, proc.stdout, proc.stderr


# --- Standard input and output ----------------------------------------------

def expect_a_quiet_whole_run(bin_dir, f, redirect):
    """Standard input as `redirect` leaves it: each program runs from its
    banner to its teardown and ends with 0, saying nothing on standard error."""
    for name, exe in PROGRAMS.items():
        rc, out, err = sh('exec "$0" --console ' + redirect, os.path.join(bin_dir, exe))
        what = "%s %s" % (name, redirect.replace(" ", ""))
        f.expect(rc == 0, "%s: exit %d" % (what, rc))
        f.expect(err == b"", "%s: standard error %r" % (what, err[:500]))
        f.expect(BANNER in out and out.endswith(TEARDOWN), "%s: output %r" % (what, out[-200:]))


def case_stdin_closed(bin_dir, f):
    expect_a_quiet_whole_run(bin_dir, f, "<&-")


def case_stdin_dev_null(bin_dir, f):
    expect_a_quiet_whole_run(bin_dir, f, "< /dev/null")


def case_stdout_unwritable(bin_dir, f):
    for name, exe in PROGRAMS.items():
        for redirect, error in ((">&-", "Bad file descriptor"),
                                ("> /dev/full", "No space left on device")):
            what = "%s %s" % (name, redirect)
            rc, out, err = sh('exec "$0" --console ' + redirect, os.path.join(bin_dir, exe),
                              stdin=SESSION)
            f.expect(rc == 1, "%s: exit %d" % (what, rc))
            f.expect(err == ("%s: standard output: %s\n" % (name, error)).encode(),
                     "%s: standard error %r" % (what, err[:500]))
        # Only the program's name, however it was started.
        rc, out, err = sh('cd "$1" && exec "$0" --console > /dev/full', "./" + exe, bin_dir,
                          stdin=b"x\n")
        f.expect(err == b"%s: standard output: No space left on device\n" % name.encode(),
                 "./%s > /dev/full: standard error %r" % (exe, err))


def case_quit_leaves_the_rest_unread(bin_dir, f):
    # Piped and from a file: nothing after quit runs, the final read takes the
    # next byte, and the rest is still there for the next reader.
    rest = b"look\nhealth\n"
    for name, exe in PROGRAMS.items():
        path = os.path.join(bin_dir, exe)
        with tempfile.NamedTemporaryFile() as s:
            s.write(b"inventory\nquit\n" + rest)
            s.flush()
            for how, command in (("piped", 'cat "$1" | { "$0" --console; echo; cat; }'),
                                 ("from a file", '{ "$0" --console; echo; cat; } < "$1"')):
                what = "%s, quit then more lines %s" % (name, how)
                rc, out, err = sh(command, path, s.name)
                f.expect(rc == 0, "%s: exit %d" % (what, rc))
                f.expect(err == b"", "%s: standard error %r" % (what, err[:500]))
                f.expect(b">inventory\r\n" in out and b">quit\r\n" in out,
                         "%s: %r" % (what, out[-300:]))
                f.expect(b">look" not in out and b">health" not in out,
                         "%s: a line after quit ran: %r" % (what, out[-300:]))
                f.expect(out.endswith(TEARDOWN + b"\n" + rest[1:]),
                         "%s: the final read did not take one byte: %r" % (what, out[-100:]))


class PipedRun:
    """A program with its standard input and output on pipes held open."""

    def __init__(self, argv):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE)
        self.seen = b""

    def read_until(self, what, seconds=LIMIT):
        deadline = time.monotonic() + seconds
        fd = self.proc.stdout.fileno()
        while what not in self.seen and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    break
                self.seen += chunk
        return what in self.seen

    def type(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def wait(self, seconds=LIMIT):
        try:
            return self.proc.wait(seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None

    def stderr(self):
        return self.proc.stderr.read()


def case_answers_through_pipes(bin_dir, f):
    # Each answer can be read before the next command is sent.
    for name, exe in PROGRAMS.items():
        run = PipedRun([os.path.join(bin_dir, exe), "--console"])
        f.expect(run.read_until(BANNER), "%s: no banner through the pipe: %r" % (name, run.seen))
        for command in (b"look", b"inventory", b"equipment"):
            run.type(command + b"\n")
            f.expect(run.read_until(b">" + command + b"\r\n"),
                     "%s: no answer to %r before the next command: %r" % (name, command,
                                                                         run.seen[-300:]))
        run.type(b"quit\n")
        f.expect(run.read_until(TEARDOWN), "%s: no teardown: %r" % (name, run.seen[-300:]))
        run.type(b"\n")
        f.expect(run.wait() == 13, "%s: exit after quit" % name)


def case_signals_at_pipes(bin_dir, f):
    for name, exe in PROGRAMS.items():
        path = os.path.join(bin_dir, exe)
        # Endless input after SIGTERM closed the window: the final read takes
        # one byte, nothing is reported for keys that have nowhere to go.
        yes = subprocess.Popen(["yes", "look"], stdout=subprocess.PIPE)
        proc = subprocess.Popen([path, "--console"], stdin=yes.stdout, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        yes.stdout.close()
        seen = b""
        while BANNER not in seen:
            chunk = proc.stdout.read1(65536)
            if not chunk:
                break
            seen += chunk
        proc.send_signal(signal.SIGTERM)
        try:
            out, err = proc.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            proc.kill()
            out, err = proc.communicate()
            f.expect(False, "%s: yes look after SIGTERM did not end (a hang)" % name)
        yes.kill()
        yes.wait()
        f.expect(proc.returncode == 0, "%s: yes look after SIGTERM: exit %d" % (name, proc.returncode))
        f.expect(err == b"", "%s: yes look after SIGTERM: standard error %r" % (name, err[:300]))
        f.expect((seen + out).endswith(TEARDOWN),
                 "%s: yes look after SIGTERM: output ends %r" % (name, (seen + out)[-200:]))
        # SIGTERM alone ends the program: the final read is skipped, though
        # the pipe stays open.
        run = PipedRun([path, "--console"])
        f.expect(run.read_until(BANNER), "%s: no banner" % name)
        run.proc.send_signal(signal.SIGTERM)
        f.expect(run.read_until(TEARDOWN), "%s: SIGTERM did not close the window" % name)
        status = run.wait()
        f.expect(status == 0, "%s: SIGTERM with the pipe open: status %r" % (name, status))
        # Asked twice to end while ending (after SIGINT the final read waits
        # on an open pipe): the second ends the program at once.
        run = PipedRun([path, "--console"])
        f.expect(run.read_until(BANNER), "%s: no banner" % name)
        run.proc.send_signal(signal.SIGINT)
        f.expect(run.read_until(TEARDOWN), "%s: SIGINT did not close the window" % name)
        run.proc.send_signal(signal.SIGINT)
        status = run.wait()
        f.expect(status == -signal.SIGINT, "%s: the second SIGINT: status %r" % (name, status))


def normal_output(exe, script):
    return subprocess.run([exe, "--console"], input=script, capture_output=True, timeout=LIMIT,
                          check=False).stdout


def case_reader_goes_away(bin_dir, f):
    # Enough output that the reader is gone long before the game is done.
    script = b"look\nhealth\n" * 3000
    for name, exe in PROGRAMS.items():
        path = os.path.join(bin_dir, exe)
        with tempfile.NamedTemporaryFile() as s:
            s.write(script)
            s.flush()
            proc = subprocess.run(
                ["bash", "-c", '"$0" --console < "$1" | head -c 100; echo " ${PIPESTATUS[0]}" >&2',
                 path, s.name], capture_output=True, timeout=LIMIT, check=False)
        status = proc.stderr.split()[-1] if proc.stderr.split() else b"?"
        f.expect(status in (b"0", str(128 + signal.SIGPIPE).encode()),
                 "%s | head -c 100: the game's status %r" % (name, status))
        f.expect(proc.stderr.strip() == status, "%s | head: standard error %r" % (name, proc.stderr))
        f.expect(proc.stdout == normal_output(path, script)[:100],
                 "%s | head -c 100: %r" % (name, proc.stdout))


# --- Front ends ----------------------------------------------------------------

def case_window_without_display(bin_dir, f):
    for name, exe in PROGRAMS.items():
        for display in (None, ":9731"):
            env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
            if display:
                env["DISPLAY"] = display
            rc, out, err = sh('exec "$0" --window < /dev/null', os.path.join(bin_dir, exe), env=env)
            what = "%s --window, DISPLAY=%s" % (name, display)
            f.expect(rc != 0, "%s: exit %d" % (what, rc))
            f.expect(out == b"", "%s: standard output %r" % (what, out[:200]))
            f.expect(b"--window: " in err and err.endswith(b".\n") and err.count(b"\n") == 1,
                     "%s: message %r" % (what, err))
        # Without --window, a display that does not open means the console.
        env = dict(os.environ, DISPLAY=":9731")
        path = os.path.join(bin_dir, exe)
        rc, out, err = sh('exec "$0" < /dev/null', path, env=env)
        f.expect(rc == 0 and BANNER in out and out.endswith(TEARDOWN),
                 "%s with DISPLAY=:9731: exit %d, output %r" % (name, rc, out[:200]))


# --- Signals at a terminal -----------------------------------------------------

class PtyRun:
    """A program on a pseudo-terminal of its own (its controlling terminal)."""

    def __init__(self, argv, stdout_fd=None):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                if stdout_fd is not None:
                    os.dup2(stdout_fd, 1)
                os.execv(argv[0], argv)
            finally:
                os._exit(127)
        self.seen = b""

    def read_until(self, what, seconds=20):
        deadline = time.monotonic() + seconds
        while what not in self.seen and time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                self.seen += chunk
        return what in self.seen

    def type(self, data):
        os.write(self.master, data)

    def wait(self, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.read_until(b"\0never\0", 0.05)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                return status
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None

    def modes(self):
        return termios.tcgetattr(self.master)

    def close(self):
        os.close(self.master)


def case_signals_at_terminal(bin_dir, f):
    for name, exe in PROGRAMS.items():
        for sig in (signal.SIGINT, signal.SIGTERM):
            what = "%s, %s at a terminal" % (name, signal.Signals(sig).name)
            run = PtyRun([os.path.join(bin_dir, exe), "--console"])
            before = run.modes()
            started = run.read_until(b"Alcove]")
            f.expect(started, "%s: no banner: %r" % (what, run.seen[-300:]))
            raw = run.modes()
            f.expect(raw[3] & termios.ICANON == 0 and raw[3] & termios.ECHO == 0,
                     "%s: the run is not in non-canonical mode without echo" % what)
            run.type(b"look\r")
            # The terminal turns each line feed into CR LF.
            f.expect(run.read_until(b">look\r\r\n"), "%s: no echo of look" % what)
            os.kill(run.pid, sig)
            ended = run.read_until(b"Press Enter to quit...")
            f.expect(ended, "%s: no teardown: %r" % (what, run.seen[-300:]))
            # The terminal is back to normal for the final read (given back
            # just after the text above is written).
            deadline = time.monotonic() + 10
            while run.modes() != before and time.monotonic() < deadline:
                time.sleep(0.05)
            f.expect(run.modes() == before, "%s: the modes at the final read are not the old ones"
                     % what)
            run.type(b"\n")
            status = run.wait()
            f.expect(status is not None, "%s: the program did not end (a hang)" % what)
            if status is not None:
                f.expect(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0,
                         "%s: wait status %d" % (what, status))
            f.expect(run.modes() == before, "%s: the terminal modes were not restored" % what)
            f.expect(b"runtime error" not in run.seen and b"Sanitizer" not in run.seen,
                     "%s: %r" % (what, run.seen[-2000:]))
            run.close()


def case_reader_goes_away_at_terminal(bin_dir, f):
    # Standard input a terminal, standard output a pipe whose reader leaves.
    for name, exe in PROGRAMS.items():
        what = "%s at a terminal, | head" % name
        read_end, write_end = os.pipe()
        run = PtyRun([os.path.join(bin_dir, exe), "--console"], stdout_fd=write_end)
        os.close(write_end)
        before = run.modes()
        got = b""
        deadline = time.monotonic() + 20
        while b"Alcove]" not in got and time.monotonic() < deadline:
            run.type(b"look\r")
            ready, _, _ = select.select([read_end], [], [], 0.2)
            if ready:
                got += os.read(read_end, 100)
        os.close(read_end)  # the reader goes away
        status = None
        for _ in range(50):
            run.type(b"look\rhealth\r")
            pid, st = os.waitpid(run.pid, os.WNOHANG)
            if pid == run.pid:
                status = st
                break
            run.read_until(b"\0never\0", 0.1)
        if status is None:
            status = run.wait(5)
        f.expect(status is not None and os.WIFSIGNALED(status) and
                 os.WTERMSIG(status) == signal.SIGPIPE,
                 "%s: wait status %r, expected the end by SIGPIPE" % (what, status))
        f.expect(run.modes() == before, "%s: the terminal modes were not restored" % what)
        run.close()


# --- Allocation failures ---------------------------------------------------------

def case_allocation_failures(bin_dir, f):
    for name, reports in ALLOCATION_REPORTS.items():
        exe = os.path.join(bin_dir, FAULT_PROGRAMS[name])
        for record, rule, description, line in reports:
            what = "%s without its %s (%s)" % (name, record, rule)
            env = dict(os.environ, VORLINDAR_FAIL_ALLOC=rule)
            proc = subprocess.run([exe, "--console"], input=SESSION + b"quit\n", capture_output=True,
                                  timeout=LIMIT, env=env, check=False)
            # The wParam of the last message taken: the Enter after quit.
            f.expect(proc.returncode == 13, "%s: exit %d" % (what, proc.returncode))
            f.expect(proc.stderr == error_block(description, line),
                     "%s: standard error %r" % (what, proc.stderr))
            out = proc.stdout
            # The game starts, answers every line and can be quit.
            for echo in (b">look\r\n", b">x\r\n" + UNKNOWN_ANSWER[name], b">quit\r\n"):
                f.expect(echo in out, "%s: %r not in the output" % (what, echo))
            f.expect(out.endswith(TEARDOWN), "%s: output ends %r" % (what, out[-100:]))
        # Every allocation failing at once: every report, and still a game.
        env = dict(os.environ, VORLINDAR_FAIL_ALLOC="creature,item,room,spawn_group")
        proc = subprocess.run([exe, "--console"], input=SESSION + b"quit\n", capture_output=True,
                              timeout=LIMIT, env=env, check=False)
        what = "%s with every allocation failing" % name
        f.expect(proc.returncode == 13, "%s: exit %d" % (what, proc.returncode))
        f.expect(proc.stderr == b"".join(error_block(d, n) for d, n in EVERY_FAILURE[name]),
                 "%s: %r" % (what, proc.stderr))
        f.expect(proc.stdout.endswith(TEARDOWN) and b">x\r\n" + UNKNOWN_ANSWER[name] in proc.stdout,
                 "%s: output %r" % (what, proc.stdout[-300:]))


CASES = {
    "stdin_closed": case_stdin_closed,
    "stdin_dev_null": case_stdin_dev_null,
    "stdout_unwritable": case_stdout_unwritable,
    "quit_leaves_the_rest_unread": case_quit_leaves_the_rest_unread,
    "answers_through_pipes": case_answers_through_pipes,
    "signals_at_pipes": case_signals_at_pipes,
    "reader_goes_away": case_reader_goes_away,
    "reader_goes_away_at_terminal": case_reader_goes_away_at_terminal,
    "window_without_display": case_window_without_display,
    "signals_at_terminal": case_signals_at_terminal,
    "allocation_failures": case_allocation_failures,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--only", choices=sorted(CASES))
    args = parser.parse_args()
    ok = True
    for name, case in CASES.items():
        if args.only and name != args.only:
            continue
        f = Failures()
        started = time.monotonic()
        try:
            case(args.bin_dir, f)
        except subprocess.TimeoutExpired as e:
            f.items.append("a run did not end within %d s (a hang): %s" % (LIMIT, e.cmd))
        print("%-30s %s (%.1f s)" % (name, "ok" if not f.items else "FAILED",
                                    time.monotonic() - started))
        for item in f.items:
            print("  " + item)
        ok &= not f.items
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
