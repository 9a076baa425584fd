#!/usr/bin/env python3
"""Soak: a long scripted session of each program through the console front
end, standard input piped, standard output to a file.

    soak.py --bin-dir BUILD [--commands N] [--max-rss-kib K] [--no-memory-bound]

The commands mix every verb of both programs (abbreviated, with arguments,
ordinals, odd case and blanks, per cent signs, unknown verbs and empty lines)
and are split evenly between vorlindar and vorlindar-early. The input ends
without quit, so the window is closed by the end of standard input, exactly
as a player closing it. Checked for each program: the run ends by itself with
exit code 0 and nothing on standard error; the echo of every command is on
standard output in order; the output ends with the teardown's last words; the
peak resident memory of the run stays under the stated bound.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

# Peak resident set of one run, in KiB. Measured on x86-64 (RelWithDebInfo):
# about 4.3 MiB for either program, the same after 2,000 commands as after
# 60,000, since the output box keeps at most 256 KiB of history and every
# other buffer is of fixed size. Four times that leaves room for other
# builds and C libraries while still catching a history that grows unbounded.
MAX_RSS_KIB = 16 * 1024

TEARDOWN = b"\nPress Enter to quit..."
TIME = "/usr/bin/time"

ITEMS = ["boots", "helmet", "mail", "bootx", "b", "", "Halvek", "goblin", "g", "sword"]
ORDINALS = ["", "first ", "other ", "second ", "third ", "tenth ", "eleventh ", "First "]


def lines_for(program, count, rng):
    """`count` command lines for `program` ("vorlindar" or "vorlindar-early")."""
    common = [
        lambda: rng.choice(["inventory", "inv", "i", "inventory  please"]),
        lambda: rng.choice(["equipment", "eq", "e"]),
        lambda: "wear " + rng.choice(ORDINALS) + rng.choice(ITEMS),
        lambda: "attack " + rng.choice(ORDINALS) + rng.choice(["goblin", "g", "Halvek", "", "orc"]),
        lambda: rng.choice(["swap", "sw", "s"]),
        lambda: rng.choice(["sit", "si", "stand", "st", "help", "h", "he"]),
        lambda: "look" + rng.choice(["", " ", " at ", " in "]) + rng.choice(ORDINALS)
        + rng.choice(ITEMS),
        lambda: rng.choice(["l", "lo", "Look", "looking", "x", "%s%d%n", "   look   at  boots  "]),
        lambda: rng.choice(["", " ", "\t", "\tlook", "wear\tboots"]),  # blanks and tabs
    ]
    own = {
        "vorlindar": [
            lambda: "remove " + rng.choice(ORDINALS) + rng.choice(ITEMS),
            lambda: rng.choice(["health", "hea", "heal"]),
        ],
        "vorlindar-early": [
            lambda: "remove " + rng.choice(ITEMS),  # no remove in the early table: "What?"
            lambda: rng.choice(["hea", "health"]),
        ],
    }[program]
    makers = common + own
    return [rng.choice(makers)() for _ in range(count)]


def run(exe, lines, workdir):
    """Runs `exe --console` on `lines`: (exit status, stdout, stderr, peak KiB, seconds)."""
    script = os.path.join(workdir, os.path.basename(exe) + ".in")
    out_path = os.path.join(workdir, os.path.basename(exe) + ".out")
    err_path = os.path.join(workdir, os.path.basename(exe) + ".err")
    with open(script, "w", encoding="latin-1") as f:
        f.write("".join(line + "\n" for line in lines))
    rss_path = os.path.join(workdir, os.path.basename(exe) + ".rss")
    started = time.monotonic()
    # /usr/bin/time measures the program alone: a child of this script would
    # count this script's own pages from before its exec.
    with open(script, "rb") as i, open(out_path, "wb") as o, open(err_path, "wb") as e:
        proc = subprocess.run([TIME, "-q", "-f", "%M", "-o", rss_path, exe, "--console"],
                              stdin=i, stdout=o, stderr=e, check=False)
    elapsed = time.monotonic() - started
    with open(rss_path, encoding="ascii") as f:
        rss = int(f.read().split()[-1])
    # time gives the program's exit code as its own, and 128 + the signal.
    status = proc.returncode
    with open(out_path, "rb") as f:
        out = f.read()
    with open(err_path, "rb") as f:
        err = f.read()
    return status, out, err, rss, elapsed


def check(program, exe, lines, workdir, memory_bound):
    status, out, err, rss, elapsed = run(exe, lines, workdir)
    failures = []
    if status != 0:
        failures.append("did not end normally: exit status %d" % status)
    if err:
        failures.append("standard error is not empty: %r" % err[:2000])
    if not out.endswith(TEARDOWN):
        failures.append("standard output does not end with the teardown: %r" % out[-200:])
    # Every nonempty line is echoed as it was typed, in order.
    at = 0
    echoed = 0
    for line in lines:
        # Tab types nothing into the input box, and an empty box runs nothing.
        typed = line.replace("\t", "")
        if typed == "":
            continue
        echo = b">" + typed.encode("latin-1") + b"\r\n"
        found = out.find(echo, at)
        if found < 0:
            failures.append("echo %d (%r) missing after byte %d" % (echoed + 1, echo, at))
            break
        at = found + len(echo)
        echoed += 1
    if memory_bound and rss > MAX_RSS_KIB:
        failures.append("peak memory %d KiB is over the bound of %d KiB" % (rss, MAX_RSS_KIB))
    print("%-16s %6d commands (%d echoed) in %6.1f s, peak memory %6d KiB, %d bytes of output"
          % (program, len(lines), echoed, elapsed, rss, len(out)))
    for f in failures:
        print("  FAILED: " + f)
    return not failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--commands", type=int, default=100000)
    parser.add_argument("--seed", type=int, default=9)
    parser.add_argument("--no-memory-bound", action="store_true",
                        help="sanitizer builds: their shadow memory is not the program's")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    ok = True
    with tempfile.TemporaryDirectory(prefix="vorlindar-soak-") as workdir:
        for program, exe in (("vorlindar", "src/vorlindar"),
                             ("vorlindar-early", "early/vorlindar-early")):
            lines = lines_for(program, args.commands // 2, rng)
            ok &= check(program, os.path.join(args.bin_dir, exe), lines, workdir,
                        not args.no_memory_bound)
    print("peak memory bound: %d KiB per run" % MAX_RSS_KIB)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
