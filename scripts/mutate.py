#!/usr/bin/env python3
"""Mutation testing by hand: scripts/mutate.py [options] FILE... | --changed [BASE]

Plants small faults (mutants) in the given C++ files, one at a time, rebuilds the test executable that
covers the file, runs it and lists the mutants that no test noticed (the survivors), with file:line and the
change. A survivor is a question for the developer (docs/testing.md says how to read one), not a failure:
the script exits 0 whatever survives, and 1 only when it cannot run (the tree does not build, or the tests
already fail without a mutant).

The mutants, each a single change on one line (comments, strings and preprocessor lines are left alone):
  <  <=  >  >=   a comparison one step off: < and <=, > and >= swapped
  == !=          an equality turned around
  if/while       a condition negated: if (c) becomes if (!(c))
  call;          a statement that is only a call, removed
  N              an integer constant one more and one less

Each mutant is written into the file in the working tree, built with the project's own build folder and
undone before the next. The original text is kept in a backup folder (.mutate-backup/ in the build folder)
until it is back in place: a run that is interrupted (Ctrl-C, SIGTERM, SIGHUP) restores the file before it
exits, and a run killed outright (SIGKILL) is repaired by the next run, which restores any backup it finds
before it starts. A restored file gets a fresh modification time, so the next build recompiles it; a run
that ends normally rebuilds the test executables once more, so that the build folder holds no mutant.

The test executable of a file follows the layout of tests/: src/casework/DIR/... -> tests_DIR,
src/tool/... -> tests_tool, tests/DIR/... -> tests_DIR; a lint rule (a file named *Lint.cpp) is also
checked by tests_lint. --test names others (or only those, with --only-named).
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

COMPARISONS = {" < ": " <= ", " <= ": " < ", " > ": " >= ", " >= ": " > ", " == ": " != ", " != ": " == "}
CONDITION = re.compile(r"\b(if|while) \(")
CALL_STATEMENT = re.compile(r"^(\s*)((?:[A-Za-z_][\w]*(?:::|\.|->))*[A-Za-z_]\w*(?:<[\w:, ]*>)?\(.*\));\s*$")
KEYWORDS = ("return", "if", "while", "for", "switch", "case", "delete", "throw", "co_await", "co_return",
            "co_yield", "static_assert", "else", "do", "goto", "using", "typedef")
INTEGER = re.compile(r"(?<![eE][-+])(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)(?![\w.'])")
ONE_TEST = re.compile(r"^[^&|?]*(==|!=)[^&|?]*$")  # a condition that is one equality: its negation is the
                                                   # equality mutant already


class Mutant:
    def __init__(self, path, line, column, before, after, kind):
        self.path, self.line, self.column = path, line, column
        self.before, self.after, self.kind = before, after, kind

    def describe(self):
        return f"{os.path.relpath(self.path, ROOT)}:{self.line}: {self.kind}: {self.before.strip()}  ->  {self.after.strip()}"


def code_mask(lines):
    """For each line, the line with string and character literals and comments blanked out (same length),
    so that operators are only looked for in code; None for a line that is no code at all."""
    masked, in_block = [], False
    for text in lines:
        out, i = [], 0
        if not in_block and text.lstrip().startswith("#"):
            masked.append(None)
            continue
        while i < len(text):
            if in_block:
                end = text.find("*/", i)
                if end < 0:
                    out.append(" " * (len(text) - i))
                    i = len(text)
                else:
                    out.append(" " * (end + 2 - i))
                    i, in_block = end + 2, False
                continue
            c = text[i]
            if text.startswith("//", i):
                out.append(" " * (len(text) - i))
                break
            if text.startswith("/*", i):
                in_block = True
                continue
            if text.startswith('R"', i):  # a raw string: blank to its closing delimiter, maybe lines on
                open_paren = text.find("(", i)
                delimiter = ")" + text[i + 2:open_paren] + '"'
                end = text.find(delimiter, open_paren)
                if end < 0:  # raw strings over several lines: skip the rest of this line only
                    out.append(" " * (len(text) - i))
                    i = len(text)
                else:
                    out.append(" " * (end + len(delimiter) - i))
                    i = end + len(delimiter)
                continue
            if c in "\"'":
                j = i + 1
                while j < len(text) and text[j] != c:
                    j += 2 if text[j] == "\\" else 1
                out.append(" " * (min(j + 1, len(text)) - i))
                i = j + 1
                continue
            out.append(c)
            i += 1
        masked.append("".join(out)[: len(text)])
    return masked


def closing_paren(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def mutants_of(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    raw_open = False
    for number, (text, code) in enumerate(zip(lines, code_mask(lines)), start=1):
        # Lines inside a raw string that spans lines are text, not code.
        if raw_open:
            raw_open = ')"' not in text
            continue
        if code is None or not code.strip():
            continue
        if 'R"' in text and ')"' not in text[text.find('R"'):]:
            raw_open = True
        yield from line_mutants(path, number, text, code)


def line_mutants(path, number, text, code):
    def changed(at, old, new, kind):
        return Mutant(path, number, at + 1, text, text[:at] + new + text[at + len(old):], kind)

    for old, new in COMPARISONS.items():
        for m in re.finditer(re.escape(old), code):
            # "a < b" and not a template's "<" or a shift: a blank on both sides and no second "<" or ">".
            if old.strip() in ("<", ">") and (code[m.start():m.end() + 1].strip().startswith(("<<", ">>"))):
                continue
            kind = "equality" if old.strip() in ("==", "!=") else "comparison"
            yield changed(m.start(), old, new, kind)
    for m in CONDITION.finditer(code):
        start = m.end() - 1
        end = closing_paren(code, start)
        if end < 0 or code[start + 1:end].lstrip().startswith(("auto", "const ", "constexpr")):
            continue  # a condition over several lines, or one that declares a variable
        condition = text[start + 1:end]
        if ";" in code[start + 1:end] or ONE_TEST.match(code[start + 1:end]):
            continue  # an if with an initializer, or the same mutant as an equality turned around
        yield Mutant(path, number, start + 1, text, text[:start + 1] + "!(" + condition + ")" + text[end:],
                     "negated condition")
    call = CALL_STATEMENT.match(code)
    if call and not call.group(2).startswith(KEYWORDS) and closing_paren(code, code.find("(")) == len(code.rstrip()) - 2:
        yield Mutant(path, number, len(call.group(1)) + 1, text, call.group(1) + "{}", "removed call")
    for m in INTEGER.finditer(code):
        written = m.group(1)
        value = int(written, 0) if written.lower().startswith("0x") else int(written)
        if code[:m.start()].rstrip().endswith(("[", "<")) and code[m.end():].lstrip().startswith(("]", ">")):
            continue  # an array's size or a template argument
        for new in (value + 1, value - 1):
            if new >= 0:
                text_of = f"{new:#x}" if written.lower().startswith("0x") else str(new)
                yield changed(m.start(), written, text_of, "constant")


def test_targets(path, named, only_named):
    rel = os.path.relpath(path, ROOT).split(os.sep)
    targets = list(named)
    if not only_named:
        if rel[:2] == ["src", "casework"] and len(rel) > 3:
            targets.append("tests_" + rel[2])
        elif rel[:2] == ["src", "tool"]:
            targets.append("tests_tool")
        elif rel[0] == "tests" and len(rel) > 2:
            targets.append("tests_" + rel[1])
        if rel[-1].endswith("Lint.cpp"):
            targets.append("tests_lint")
    return list(dict.fromkeys(targets))


class Tree:
    """Writes mutants into the working tree and puts every file back, whatever ends the run."""

    def __init__(self, build):
        self.backups = os.path.join(build, ".mutate-backup")
        self.current = None

    def recover(self):
        """Restores the files that a run killed outright left mutated (their backups are still here)."""
        if not os.path.isdir(self.backups):
            return
        for name in os.listdir(self.backups):
            if not name.endswith(".path"):
                continue
            with open(os.path.join(self.backups, name), encoding="utf-8") as f:
                original = f.read()
            print(f"mutate: restoring {os.path.relpath(original, ROOT)}, left mutated by an earlier run")
            self._put_back(original, os.path.join(self.backups, name[: -len(".path")]))
        shutil.rmtree(self.backups)

    def apply(self, mutant):
        os.makedirs(self.backups, exist_ok=True)
        saved = os.path.join(self.backups, "original")
        shutil.copyfile(mutant.path, saved)
        with open(saved + ".path", "w", encoding="utf-8") as f:
            f.write(mutant.path)
        self.current = (mutant.path, saved)
        with open(mutant.path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        lines[mutant.line - 1] = mutant.after
        with open(mutant.path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))

    def restore(self):
        if self.current is None:
            return
        path, saved = self.current
        self._put_back(path, saved)
        os.remove(saved + ".path")
        self.current = None

    @staticmethod
    def _put_back(path, saved):
        shutil.copyfile(saved, path)
        os.remove(saved)
        now = time.time()
        os.utime(path, (now, now))  # newer than any object built from the mutant


def build(build_dir, targets, jobs, quiet=True):
    command = ["cmake", "--build", build_dir, "-j", str(jobs)]
    for t in targets:
        command += ["--target", t]
    return subprocess.run(command, cwd=ROOT, stdout=subprocess.DEVNULL if quiet else None,
                          stderr=subprocess.DEVNULL if quiet else None).returncode == 0


def run_tests(build_dir, targets, gtest_filter, timeout):
    """True when every test passes; False when one fails or the run takes longer than `timeout`."""
    for t in targets:
        command = [os.path.join(build_dir, "tests", t)]  # where tests/CMakeLists.txt puts them
        if gtest_filter:
            command.append("--gtest_filter=" + gtest_filter)
        try:
            done = subprocess.run(command, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            return False  # a mutant that makes a test hang is found too
        if done.returncode != 0:
            return False
    return True


def changed_files(base):
    merge_base = subprocess.run(["git", "merge-base", base, "HEAD"], cwd=ROOT, capture_output=True,
                                text=True, check=True).stdout.strip()
    names = subprocess.run(["git", "diff", "--name-only", "--diff-filter=AM", merge_base, "--", "src"],
                           cwd=ROOT, capture_output=True, text=True, check=True).stdout.split()
    return [os.path.join(ROOT, n) for n in names if n.endswith(".cpp")]


def line_filter(lines):
    if not lines:
        return lambda n: True
    low, _, high = lines.partition("-")
    return lambda n: int(low) <= n <= int(high or low)


SELF_TEST_SOURCE = """// a comment: a < b
#include <vector>
bool f(int a, int b) {
    const char* s = "x < y";
    std::vector<int> v;
    g(a);
    if (a < b && s) return false;
    return a == 0x10;
}
"""
SELF_TEST_MUTANTS = [
    (6, "    {}"),
    (7, "    if (a <= b && s) return false;"),
    (7, "    if (!(a < b && s)) return false;"),
    (8, "    return a != 0x10;"),
    (8, "    return a == 0x11;"),
    (8, "    return a == 0xf;"),
]


def self_test():
    """Checks the mutants made of a small file (none in comments, strings, includes or template arguments)
    and that a file is put back both by restore() and, after a run killed outright, by the next run."""
    import tempfile
    work = tempfile.mkdtemp(prefix="casework-mutate-")
    try:
        source = os.path.join(work, "f.cpp")
        with open(source, "w", encoding="utf-8") as f:
            f.write(SELF_TEST_SOURCE)
        made = [(m.line, m.after) for m in mutants_of(source)]
        if made != SELF_TEST_MUTANTS:
            sys.exit(f"mutate self-test: the mutants of the sample are {made}, expected {SELF_TEST_MUTANTS}")
        first = next(mutants_of(source))
        tree = Tree(os.path.join(work, "build"))
        tree.apply(first)
        tree.restore()
        killed = Tree(os.path.join(work, "build"))
        killed.apply(first)  # and then never restored, as by SIGKILL
        with open(source, encoding="utf-8") as f:
            if f.read() == SELF_TEST_SOURCE:
                sys.exit("mutate self-test: apply() did not write the mutant")
        Tree(os.path.join(work, "build")).recover()
        with open(source, encoding="utf-8") as f:
            if f.read() != SELF_TEST_SOURCE:
                sys.exit("mutate self-test: the next run did not restore the file a killed run left mutated")
        if os.path.exists(os.path.join(work, "build", ".mutate-backup")):
            sys.exit("mutate self-test: the backup folder is left behind")
    finally:
        shutil.rmtree(work)
    print(f"mutate self-test: {len(SELF_TEST_MUTANTS)} mutants as expected; files restored")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("files", nargs="*", help="C++ files to mutate (under src/ or tests/)")
    parser.add_argument("--changed", nargs="?", const="main", metavar="BASE",
                        help="mutate the .cpp files under src/ that this branch changed since BASE (main)")
    parser.add_argument("--build", default="build", help="the build folder (configured already)")
    parser.add_argument("--test", action="append", default=[], metavar="TARGET",
                        help="a test executable to run as well (repeatable), e.g. tests_lint")
    parser.add_argument("--only-named", action="store_true", help="run only the --test executables")
    parser.add_argument("--filter", default="", help="a --gtest_filter for the test runs")
    parser.add_argument("--lines", default="", metavar="A-B", help="mutate only lines A to B")
    parser.add_argument("--max", type=int, default=0, help="try at most this many mutants per file")
    parser.add_argument("--list", action="store_true", help="list the mutants without building anything")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--timeout", type=float, default=600, help="seconds one test run may take")
    parser.add_argument("--self-test", action="store_true", help="check the script itself and exit")
    args = parser.parse_args()
    if args.self_test:
        return self_test()

    files = [os.path.abspath(f) for f in args.files] + (changed_files(args.changed) if args.changed else [])
    if not files and args.changed:
        print(f"mutate: no .cpp file under src/ changed since {args.changed}; nothing to mutate")
        return 0
    if not files:
        parser.error("name files to mutate, or --changed")
    build_dir = os.path.abspath(args.build)
    wanted = line_filter(args.lines)
    plan = []
    for path in files:
        mutants = [m for m in mutants_of(path) if wanted(m.line)]
        plan.append((path, mutants[: args.max] if args.max else mutants))
    if args.list:
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # piped into head
        for _, mutants in plan:
            for m in mutants:
                print(m.describe())
        return 0

    tree = Tree(build_dir)
    tree.recover()

    def interrupted(signum, _frame):
        tree.restore()
        print(f"\nmutate: interrupted (signal {signum}); every file is as it was", file=sys.stderr)
        sys.exit(130)

    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, interrupted)

    all_targets = sorted({t for path, _ in plan for t in test_targets(path, args.test, args.only_named)})
    print(f"mutate: building and running {', '.join(all_targets)} without mutants first")
    if not build(build_dir, all_targets, args.jobs, quiet=False):
        sys.exit("mutate: the tree does not build as it is")
    if not run_tests(build_dir, all_targets, args.filter, args.timeout):
        sys.exit("mutate: the tests fail without any mutant; fix them first")

    survivors, counts = [], {"found": 0, "survived": 0, "did not build": 0}
    try:
        for path, mutants in plan:
            targets = test_targets(path, args.test, args.only_named)
            if not targets:
                print(f"mutate: no test executable for {os.path.relpath(path, ROOT)}; name one with --test")
                continue
            for number, m in enumerate(mutants, start=1):
                tree.apply(m)
                try:
                    if not build(build_dir, targets, args.jobs):
                        outcome = "did not build"
                    elif run_tests(build_dir, targets, args.filter, args.timeout):
                        outcome = "survived"
                        survivors.append(m)
                    else:
                        outcome = "found"
                finally:
                    tree.restore()
                counts[outcome] += 1
                print(f"[{number}/{len(mutants)}] {outcome:13} {m.describe()}", flush=True)
    finally:
        tree.restore()
    build(build_dir, all_targets, args.jobs)  # the build folder holds no mutant object afterwards

    print(f"\nmutate: {counts['found']} found by a test, {counts['did not build']} did not build, "
          f"{counts['survived']} survived")
    for m in survivors:
        print(f"survivor: {m.describe()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
