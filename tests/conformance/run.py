#!/usr/bin/env python3
"""Runs the conformance program twice, against our layer and under Wine, and
compares the two outputs line by line, scenario by scenario.

A scenario whose lines differ fails the run unless known_differences.txt
names it (by its exact name: each difference that stays is a scenario of its
own, so that the steps of every other scenario are still compared); a named
scenario that no longer differs, or that is not run, fails it too, so that the
table only holds what is still true. Of the seeded random sequences
that differ, the one that reaches a difference in the fewest steps is shown.

Exit codes: 0 equal or explained, 1 a difference, 77 skipped (no Wine, no
Xvfb or no cross-built program), 2 a broken run.
"""
import argparse
import collections
import os
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)


def scenarios_of(text):
    """Scenario name -> its lines, in the order printed."""
    out = collections.OrderedDict()
    for line in text.splitlines():
        if " #" not in line:
            continue
        out.setdefault(line.split(" ", 1)[0], []).append(line)
    return out


def load_known(path):
    """Scenario name -> why it differs."""
    known = {}
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            name, _, reason = line.partition("|")
            known[name.strip()] = reason.strip()
    return known


def first_difference(a, b):
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else "<no line>"
        y = b[i] if i < len(b) else "<no line>"
        if x != y:
            return i, x, y
    return None


def kept_output(res, work, name, what):
    """Keeps what a run printed beside the others; a failed run ends here."""
    with open(os.path.join(work, name), "wb") as f:
        f.write(res.stdout)
    if res.returncode != 0:
        print(res.stderr.decode(errors="replace"))
        print(f"{what} ended with {res.returncode}")
        sys.exit(2)
    return res.stdout.decode("latin-1")


def run_layer(exe, random_count, work):
    res = subprocess.run([exe, str(random_count)], capture_output=True, timeout=600)
    return kept_output(res, work, "layer.txt", "the layer build")


def start_xvfb(work):
    read_fd, write_fd = os.pipe()
    log = open(os.path.join(work, "xvfb.log"), "wb")
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
         "-noreset"], pass_fds=(write_fd,), stdout=log, stderr=log)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    if not number.strip():
        proc.kill()
        print(open(os.path.join(work, "xvfb.log"), errors="replace").read())
        print("Xvfb did not start")
        sys.exit(2)
    return proc, ":" + number.decode().strip()


def run_wine(exe, prefix, random_count, work):
    env = dict(os.environ)
    env.update(WINEPREFIX=os.path.abspath(prefix), WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.setdefault("HOME", os.path.dirname(os.path.abspath(prefix)))
    env.pop("WINELOADERNOEXEC", None)
    xvfb, display = start_xvfb(work)
    env["DISPLAY"] = display
    start = time.monotonic()
    try:
        res = subprocess.run(["wine", exe, str(random_count)], capture_output=True, env=env,
                             timeout=900)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait()
    seconds = time.monotonic() - start
    return kept_output(res, work, "wine.txt", "the Windows build under Wine"), seconds


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--layer", required=True, help="the program built against our layer")
    ap.add_argument("--exe", required=True, help="the program built for Windows")
    ap.add_argument("--prefix", required=True, help="the test run's Wine prefix")
    ap.add_argument("--work", required=True)
    ap.add_argument("--known", required=True, help="the table of explained differences")
    ap.add_argument("--random", type=int, default=300, help="how many random sequences")
    args = ap.parse_args()

    for tool in ("wine", "wineserver", "Xvfb"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (make test installs Wine and Xvfb as root)")
    if not os.path.isfile(args.exe):
        if not shutil.which("i686-w64-mingw32-g++"):
            skip("the 32-bit Windows cross compiler is not installed, so the Windows build of the "
                 "conformance program was not made")
        print(f"no Windows build at {args.exe}")
        return 2
    if not os.path.isfile(os.path.join(args.prefix, ".vorlindar-ready")):
        print(f"no Wine prefix at {args.prefix} (the wine_prefix test makes it)")
        return 2
    os.makedirs(args.work, exist_ok=True)

    layer_text = run_layer(args.layer, args.random, args.work)
    wine_text, seconds = run_wine(args.exe, args.prefix, args.random, args.work)
    print(f"Wine half: {seconds:.1f} s")
    layer, wine = scenarios_of(layer_text), scenarios_of(wine_text)
    if not wine_text.rstrip().endswith("scenarios") or not layer_text.rstrip().endswith("scenarios"):
        print("a run did not reach its end")
        return 2
    if list(layer) != list(wine):
        print("the two builds ran different scenarios")
        return 2

    known = load_known(args.known)
    used = set()
    unexplained, explained = [], []
    random_diffs = []
    for name in wine:
        diff = first_difference(layer[name], wine[name])
        if not diff:
            continue
        reason = known.get(name)
        if reason is not None:
            used.add(name)
            explained.append((name, reason))
            continue
        unexplained.append((name, diff))
        if name.startswith("random_"):
            random_diffs.append((diff[0], int(name.split("_")[1]), name))

    failed = False
    for name, (i, ours, theirs) in unexplained:
        if name.startswith("random_"):
            continue
        failed = True
        print(f"DIFFERENCE in {name}:")
        if i > 0:
            print(f"  before: {wine[name][i - 1]}")
        print(f"  layer:  {ours}")
        print(f"  Wine:   {theirs}")
    if random_diffs:
        failed = True
        random_diffs.sort()
        steps, _, name = random_diffs[0]
        print(f"{len(random_diffs)} random sequences differ; the shortest reaches a difference "
              f"at step {steps + 1} ({name}):")
        for line in wine[name][:steps]:
            print(f"  {line}")
        print(f"  layer:  {layer[name][steps]}")
        print(f"  Wine:   {wine[name][steps]}")
    stale = [name for name in known if name not in used]
    for name in stale:
        failed = True
        print(f"EXPLAINED DIFFERENCE NO LONGER SEEN (remove it from the table): {name}")
    print(f"{len(wine)} scenarios: {len(wine) - len(explained) - len(unexplained)} equal, "
          f"{len(explained)} explained differences, {len(unexplained)} unexplained")
    for name, reason in explained:
        print(f"  explained: {name}: {reason}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
