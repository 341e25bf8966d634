#!/usr/bin/env python3
"""casework play --interactive through a pseudo-terminal, as a designer types: a numbered answer, undo
typed with a mistake and mended with backspace, history brought back with the up arrow (when the tool has
line editing), quit. Then the recorded timeline must replay to the session's transcript.

usage: terminal_play.py CASEWORK_TOOL SOURCE_DIR EDITING(ON|OFF|1|0|TRUE|FALSE)"""
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile

tool, source, editing = sys.argv[1], sys.argv[2], sys.argv[3].upper() in ("ON", "1", "TRUE", "YES")
work = tempfile.mkdtemp(prefix="casework-terminal-")
record, transcript = os.path.join(work, "played.timeline"), os.path.join(work, "played.expected")
game = os.path.join(source, "examples/demo/game.json")

pid, fd = pty.fork()
if pid == 0:
    os.execv(tool, [tool, "play", game, "--interactive", "--fresh", "--trace", "--record", record,
                    "--transcript", transcript])

screen = ""


def fail(why):
    print(f"FAIL: {why}\n--- screen ---\n{screen}", file=sys.stderr)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    shutil.rmtree(work, ignore_errors=True)
    sys.exit(1)


def until_prompt(timeout=20.0):
    """Reads until the prompt comes back; returns what was shown since the last one."""
    global screen
    start = len(screen)
    while True:
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            fail("no prompt within %s s" % timeout)
        try:
            chunk = os.read(fd, 4096).decode("utf-8", "replace")
        except OSError:
            fail("the player ended early")
        screen += chunk
        if re.search(r"\[f\d+ [\d.]+ s\] > $", screen):
            return screen[start:]


def frame_of(shown):
    return int(re.findall(r"\[f(\d+) ", shown)[-1])


def send(keys, expect=None):
    os.write(fd, keys.encode())
    shown = until_prompt()
    if expect and expect not in shown:
        fail(f"after {keys!r}: expected {expect!r}")
    return shown


until_prompt()
send("tap TapOverlay\r")
send("until active DialogCanvas/AnswerPanel/AnswerButton\r", "1) Calm down and tell me more. (+10)")
if "3) Show my badge (video) (+20, after a video)" not in screen:
    fail("the answers are numbered with their affection")
send("2\r", '(answer "You are lying!" chosen (-3))')
send("undp\x7fo\r", 'undo: answer "You are lying!"')
send("1\r", '(answer "Calm down and tell me more." chosen (+10))')
before = frame_of(send("wait 0.5\r"))
if editing:
    after = frame_of(send("\x1b[A\r"))  # the up arrow brings "wait 0.5" back
    if after != before + 25:
        fail(f"the up arrow repeats wait 0.5: frame {before} -> {after}")
os.write(fd, b"quit\r")
_, status = os.waitpid(pid, 0)
if os.waitstatus_to_exitcode(status) != 0:
    fail("quit exits 0")

lines = open(record).read().splitlines()
actions = [re.sub(r"^@f\d+ ", "", line) for line in lines[1:]]
expected = ["tap TapOverlay", "until active DialogCanvas/AnswerPanel/AnswerButton",
            'answer "Calm down and tell me more."', "quit"]
if actions != expected:
    fail(f"the record holds what was played, without the undone answer: {actions}")
replay = subprocess.run([tool, "play", game, "--input", record, "--fresh", "--trace", "--expect", transcript],
                        capture_output=True, text=True)
if replay.returncode != 0:
    fail("the record replays to the same transcript:\n" + replay.stderr)
shutil.rmtree(work, ignore_errors=True)
print("terminal play recorded and replayed: ok")
