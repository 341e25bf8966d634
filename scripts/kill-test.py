#!/usr/bin/env python3
"""Kill test of the progress store: scripts/kill-test.py [--kills N] [--seed S] [--build DIR]

Plays a game with a progress file, kills the run with SIGKILL at a random moment, and checks what the run
left behind, N times in all (default 300), half of them on each of two games:
  demo   the demo walkthrough (22 writes in 9 frames, most of the run between them);
  churn  a generated game of two levels that start each other every five frames (four changed values
         written at each start: 2,400 writes in 600 frames), so that kills often land in a commit.
After each kill:
  - the store passes SQLite's full integrity check;
  - it holds exactly the state after the writes of some number of whole frames of the run (so after a
    prefix of the run's writes, and never part of a frame's batch);
  - a run that finished before its kill left the final state, in the one file (no -wal, -shm, -journal).
A game's writes, frame by frame, come from the `prefs:` lines of one uninterrupted run first; the games
are deterministic, so every run makes the same writes. Kill moments are drawn from the time that run took
(most of them from the stretch in which it commits, counted from the moment it opened its store), with a
seeded generator. Exits 1 on the first store that breaks a rule, after printing it, and when no kill of the
churn game landed while its run was committing (none left a state between the empty and the final one:
then the kills tested nothing); prints the figures of each game at the end.
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PREFS_LINE = re.compile(r"^\[f(\d+) [^\]]*\] prefs: (.*?) = (.*)$")
COMPANIONS = ("-wal", "-shm", "-journal")


CHURN_LEVEL = """{{"name": "{name}", "objects": [
  {{"name": "Analytics", "components": [{{"type": "AnalyticsEventsHandler"}}]}},
  {{"name": "Stats", "components": [{{"type": "StatisticsEventSystem"}}]}},
  {{"name": "Level", "id": "level", "components": [{{"type": "LevlEvent", "NameLevel": "{name}"}}]}},
  {{"name": "Routing", "components": [{{"type": "ScenesManager", "NextLevel": "{other}",
                                        "AdditionalSceneId": "{other}"}}]}},
  {{"name": "Save", "components": [{{"type": "SaveScene"}}]}},
  {{"name": "End", "components": [{{"type": "Timer", "TimeWait": 0.1,
    "OnEndTimer": [{{"target": "level", "call": "LevlEvent.EndLevel"}}]}}]}}
]}}
"""


def churn_game(work):
    """Writes the churn game into `work` and gives its manifest."""
    folder = os.path.join(work, "churn")
    os.mkdir(folder)
    with open(os.path.join(folder, "game.json"), "w") as f:
        f.write('{"name": "Churn", "scenes": ["a.json", "b.json"]}\n')
    for name, other in (("A", "B"), ("B", "A")):
        with open(os.path.join(folder, name.lower() + ".json"), "w") as f:
            f.write(CHURN_LEVEL.format(name=name, other=other))
    return os.path.join(folder, "game.json")


class Workload:
    """A game played with a store of its own, and what its uninterrupted run wrote."""

    def __init__(self, name, tool, work, args):
        self.name = name
        self.store = os.path.join(work, name + ".prefs")
        self.command = [tool, "play"] + args + ["--fresh", "--prefs", self.store]
        self.transcript, self.duration, self.span = reference_run(self.command, self.store)
        self.states = frame_states(self.transcript)
        self.writes = sum(1 for line in self.transcript.splitlines() if PREFS_LINE.match(line))
        if read_store(self.store) != ("ok", self.states[-1]):
            sys.exit(f"kill test: {name}: the uninterrupted run left {read_store(self.store)}, "
                     f"expected {self.states[-1]}")
        self.landed = [0] * len(self.states)
        self.kills = self.finished = 0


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


def reference_run(command, store):
    """Plays the run once to its end: its transcript, how long it took, and the stretch of it in which it
    committed (from the first to the last growth of its log, seen by polling), in seconds."""
    with tempfile.TemporaryFile(mode="w+") as out:
        started = time.monotonic()
        run = subprocess.Popen(command, stdout=out, stderr=subprocess.PIPE, text=True)
        size, sizes = -1, []
        while run.poll() is None:
            try:
                now = os.stat(store + "-wal").st_size
            except FileNotFoundError:
                time.sleep(0.0001)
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
    """Waits until the run has opened its store (its log exists) or has ended. It looks every tenth of a
    millisecond, sleeping in between: a busy loop would take a core from the run it waits for (CI may
    have only two)."""
    while run.poll() is None and not os.path.exists(store + "-wal"):
        time.sleep(0.0001)


def kill_once(w, rng, number):
    """Plays `w` once, kills it at a random moment and checks the store it left (exits on a fault)."""
    remove_store(w.store)
    # Most kills aim at the stretch in which the run commits, counted from the moment it opened its store
    # (load times vary too much on a busy machine); the others at any moment of the run.
    aimed = rng.random() < 0.8
    delay = rng.uniform(0.0, w.span if aimed else w.duration * 1.1)
    run = subprocess.Popen(w.command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if aimed:
        wait_for_log(run, w.store)
    time.sleep(delay)
    run.send_signal(signal.SIGKILL)
    code = run.wait()
    check, state = read_store(w.store)
    where = f"{w.name}: kill {number} {delay * 1000:.1f} ms after {'the store opened' if aimed else 'the start'}"
    if check != "ok":
        sys.exit(f"kill test: {where}: integrity check says {check}")
    if state not in w.states:
        sys.exit(f"kill test: {where}: the store holds {state}, the state after no whole frame of the run")
    if code != -signal.SIGKILL:
        w.finished += 1
        leftovers = [s for s in COMPANIONS if os.path.exists(w.store + s)]
        if state != w.states[-1] or leftovers:
            sys.exit(f"kill test: {where}: a finished run left {state} and {leftovers}")
    w.kills += 1
    w.landed[w.states.index(state)] += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kills", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--build", default="build")
    args = parser.parse_args()
    os.chdir(ROOT)
    tool = os.path.abspath(os.path.join(args.build, "casework"))
    work = tempfile.mkdtemp(prefix="casework-kill-")
    started = time.monotonic()
    workloads = [
        Workload("demo", tool, work, ["examples/demo/game.json", "--input", "examples/demo/walkthrough.timeline"]),
        Workload("churn", tool, work, [churn_game(work), "--frames", "3000"]),
    ]
    rng = random.Random(args.seed)
    for number in range(1, args.kills + 1):
        kill_once(workloads[number % 2], rng, number)
    for w in workloads:
        remove_store(w.store)
    shutil.rmtree(work)

    for w in workloads:
        between = sum(w.landed[1:-1])
        print(f"kill test: {w.name}: {w.kills} runs ({w.kills - w.finished} killed mid-run, {w.finished} "
              f"finished first), {w.writes} writes in {len(w.states) - 1} frames, uninterrupted run "
              f"{w.duration * 1000:.0f} ms; {sum(1 for n in w.landed if n)} different states found "
              f"(empty {w.landed[0]}, final {w.landed[-1]}, in between {between})")
    # The churn game exists so that kills land while its run commits: a run of the test where none left a
    # state between the empty and the final one tried no kill that matters, and proves nothing.
    churn = workloads[1]
    if args.kills >= 20 and sum(churn.landed[1:-1]) == 0:
        sys.exit("kill test: churn: no kill landed while the run was committing (every store was empty or "
                 "final); the kill moments miss the commits")
    print(f"kill test: every store passed the integrity check and held the state after whole frames of its "
          f"run's writes ({time.monotonic() - started:.1f} s in all)")


if __name__ == "__main__":
    main()
