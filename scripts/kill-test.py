#!/usr/bin/env python3
"""Kill test of the progress store: scripts/kill-test.py [--kills N] [--seed S] [--build DIR]

Plays the demo walkthrough with a progress file, kills the run with SIGKILL at a random moment, and checks
what the run left behind, N times (default 300):
  - the store passes SQLite's full integrity check;
  - it holds exactly the state after the writes of some number of whole frames of the run (so after a
    prefix of the run's writes, and never part of a frame's batch);
  - a run that finished before its kill left the final state, in the one file (no -wal, -shm, -journal).
The run's writes, frame by frame, come from the `prefs:` lines of one uninterrupted run first; the demo is
deterministic, so every run makes the same writes. Kill moments are drawn uniformly from the time that
uninterrupted run took (most of them from the stretch in which it commits, counted from the moment
it opened its store), with a seeded generator. Exits 1 on the first store that
breaks a rule, after printing it; prints the figures of the whole test at the end.
"""
import argparse
import json
import os
import random
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PREFS_LINE = re.compile(r"^\[f(\d+) [^\]]*\] prefs: (.*?) = (.*)$")
COMPANIONS = ("-wal", "-shm", "-journal")


def command(tool, store):
    return [tool, "play", "examples/demo/game.json", "--input", "examples/demo/walkthrough.timeline",
            "--fresh", "--trace", "--prefs", store]


def remove_store(store):
    for suffix in ("",) + COMPANIONS:
        if os.path.exists(store + suffix):
            os.remove(store + suffix)


def frame_states(transcript):
    """The store's state after each frame that wrote something, in order, starting with the empty one."""
    states, state, frame = [{}], {}, None
    for line in transcript.splitlines():
        m = PREFS_LINE.match(line)
        if not m:
            continue
        if frame is not None and int(m.group(1)) != frame:
            states.append(dict(state))
        frame = int(m.group(1))
        text = m.group(3)
        state[m.group(2)] = json.loads(text) if text.startswith('"') else int(text)
    states.append(dict(state))
    return states


def read_store(store):
    """(integrity check result, state) of the store a run left; a run killed before it made the file left
    an empty state."""
    if not os.path.exists(store):
        return "ok", {}
    db = sqlite3.connect(store)
    try:
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
        tables = db.execute("SELECT name FROM sqlite_master WHERE name = 'prefs'").fetchall()
        rows = db.execute("SELECT key, kind, int_value, text_value FROM prefs").fetchall() if tables else []
    finally:
        db.close()
    return check, {key: (number if kind == 0 else text) for key, kind, number, text in rows}


def reference_run(tool, store):
    """Plays the run once to its end: its transcript, how long it took, and the stretch of it in which it
    committed (from the first to the last growth of its log, seen by polling), in seconds."""
    with tempfile.TemporaryFile(mode="w+") as out:
        started = time.monotonic()
        run = subprocess.Popen(command(tool, store), stdout=out, stderr=subprocess.PIPE, text=True)
        size, sizes = -1, []
        while run.poll() is None:
            try:
                now = os.stat(store + "-wal").st_size
            except FileNotFoundError:
                continue
            if now != size:
                size = now
                sizes.append(time.monotonic() - started)
        duration = time.monotonic() - started
        if run.returncode != 0:
            sys.exit(f"kill test: the uninterrupted run failed ({run.returncode}): {run.stderr.read()}")
        out.seek(0)
        transcript = out.read()
    # From the log's appearance to a little after its last growth.
    span = sizes[-1] - sizes[0] + 0.002 if sizes else duration
    return transcript, duration, span


def wait_for_log(run, store):
    """Waits until the run has opened its store (its log exists) or has ended."""
    while run.poll() is None and not os.path.exists(store + "-wal"):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kills", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--build", default="build")
    args = parser.parse_args()
    os.chdir(ROOT)
    tool = os.path.abspath(os.path.join(args.build, "casework"))
    work = tempfile.mkdtemp(prefix="casework-kill-")
    store = os.path.join(work, "demo.prefs")

    started = time.monotonic()
    transcript, duration, span = reference_run(tool, store)
    states = frame_states(transcript)
    writes = sum(1 for line in transcript.splitlines() if PREFS_LINE.match(line))
    final = states[-1]
    if read_store(store) != ("ok", final):
        sys.exit(f"kill test: the uninterrupted run left {read_store(store)}, expected {final}")

    rng = random.Random(args.seed)
    landed = [0] * len(states)
    finished = 0
    for kill in range(args.kills):
        remove_store(store)
        # Most kills aim at the stretch in which the run commits, counted from the moment it opened its
        # store (load times vary too much on a busy machine); the others at any moment of the run.
        aimed = rng.random() < 0.8
        delay = rng.uniform(0.0, span if aimed else duration * 1.1)
        run = subprocess.Popen(command(tool, store), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if aimed:
            wait_for_log(run, store)
        time.sleep(delay)
        run.send_signal(signal.SIGKILL)
        code = run.wait()
        check, state = read_store(store)
        where = f"kill {kill + 1} {delay * 1000:.1f} ms after {'the store opened' if aimed else 'the start'}"
        if check != "ok":
            sys.exit(f"kill test: {where}: integrity check says {check}")
        if state not in states:
            sys.exit(f"kill test: {where}: the store holds {state}, the state after no whole frame of the run")
        if code != -signal.SIGKILL:
            finished += 1
            leftovers = [s for s in COMPANIONS if os.path.exists(store + s)]
            if state != final or leftovers:
                sys.exit(f"kill test: {where}: a finished run left {state} and {leftovers}")
        landed[states.index(state)] += 1
    remove_store(store)
    os.rmdir(work)

    killed = args.kills - finished
    print(f"kill test: {args.kills} runs ({killed} killed mid-run, {finished} finished first), "
          f"{writes} writes in {len(states) - 1} frames, uninterrupted run {duration * 1000:.0f} ms, "
          f"{time.monotonic() - started:.1f} s in all")
    print("kill test: stores found after 0, 1, ... frames with writes: " + " ".join(map(str, landed)))
    print("kill test: every store passed the integrity check and held a whole-frame prefix of the writes")


if __name__ == "__main__":
    main()
