#!/usr/bin/env python3
"""Checks the include graph between the source folders: no folder includes one it may not, and no cycle.

Usage: scripts/check-includes.py [source-root]   (default: src/ beside this script)
       scripts/check-includes.py --self-test     (plants faults in a scratch tree and checks each is found)
Exit 0 when clean; 1 with one line per offending include (file:line, the include, the rule) and every
cycle between folders spelled out; 2 when the source root does not exist.

A folder is a unit of src/: `casework/engine/core`, `casework/progress`, `tool`, ... Includes inside one
folder are free. ALLOWED below is the one list of which folder may include which; docs/engine.md explains
it. The rules themselves are checked to form no cycle, so a wrong edit here fails too.
"""
import pathlib
import re
import sys
import tempfile

ENGINE = ["casework/engine/" + part for part in ("core", "math", "ui", "media", "camera", "store", "services")]
# The game systems, layered: each may include the engine and the systems listed before it. dialogue and
# minigames are peers at the top; nothing in the game includes them.
GAME = ["casework/scenario", "casework/services", "casework/progress", "casework/staging"]
GAME_TOP = ["casework/dialogue", "casework/minigames"]

# Folder -> folders it may include (besides itself). This is the one list of the rules.
#
# The engine includes nothing above it. Inside it, math and store stand alone, core builds on them, and the
# parts (ui, media, camera, services) build on core; core names their types only by declaration (the world's
# queries over cameras and buttons are defined in those folders).
ENGINE_FLOOR = ["casework/engine/core", "casework/engine/math"]
# The tool (and its viewer) may use everything below it.
TOOL = ENGINE + GAME + GAME_TOP + ["casework/loader", "casework/lint", "casework/locale", "casework/host"]

ALLOWED = {
    "casework/engine/math": [],
    "casework/engine/store": [],
    "casework/engine/core": ["casework/engine/math", "casework/engine/store"],
    "casework/engine/media": ENGINE_FLOOR,
    "casework/engine/ui": ENGINE_FLOOR + ["casework/engine/media"],
    "casework/engine/camera": ENGINE_FLOOR,
    "casework/engine/services": ENGINE_FLOOR,
    # A game system's own lint rules (its *Lint.cpp) register through the lint folder's rule interface.
    **{folder: ENGINE + GAME[:i] + ["casework/lint"] for i, folder in enumerate(GAME)},
    **{folder: ENGINE + GAME + ["casework/lint"] for folder in GAME_TOP},
    # Scene files know only the engine: game types reach the loader through the type registry.
    "casework/loader": ENGINE,
    # The linter reads scenes through the loader; the game systems reach it only through registration.
    "casework/lint": ENGINE + ["casework/loader"],
    # Translations read the game's lines through the loader and report in the linter's findings.
    "casework/locale": ENGINE + ["casework/loader", "casework/lint"],
    # The host (what a player or a test host needs) knows only the engine.
    "casework/host": ENGINE,
    # The language server reads the game through the loader and the linter; its command is the tool's.
    "tool": TOOL + ["tool/lsp"],
    "tool/lsp": TOOL,
    # The viewer is a host of the tool's play session; the tool reaches it through ViewCommand.h only.
    "tool/view": TOOL + ["tool"],
    # The WebAssembly player runtime: the play and view sessions behind a C interface for its page.
    "tool/web": TOOL + ["tool", "tool/view"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<(casework/[^>]+)>)')


def folder_of(relative: str) -> str:
    return str(pathlib.PurePosixPath(relative).parent)


def find_cycles(edges: dict) -> list:
    """Every elementary cycle in a small graph, each once (rotated to start at its least node)."""
    cycles = set()

    def walk(start, node, path):
        for nxt in sorted(edges.get(node, ())):
            if nxt == start:
                cycles.add(tuple(path))
            elif nxt > start and nxt not in path:
                walk(start, nxt, path + [nxt])

    for start in sorted(edges):
        walk(start, start, [start])
    return sorted(cycles)


def check(root: pathlib.Path, allowed: dict) -> list:
    """The problems of the tree under `root` against the rules `allowed`, one line each."""
    problems = []
    for cycle in find_cycles({k: set(v) for k, v in allowed.items()}):
        problems.append("the rules themselves form a cycle: " + " -> ".join(cycle + (cycle[0],)))

    edges = {}
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(root).as_posix()
        source = folder_of(relative)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1) or match.group(2)
            target = folder_of(included)
            # Includes of files outside the tree (system headers, test support) are not the tree's graph.
            if target == source or not (root / included).exists():
                continue
            edges.setdefault(source, set()).add(target)
            if source not in allowed:
                problems.append(f"{relative}:{number}: folder {source} has no rule in scripts/check-includes.py")
            elif target not in allowed[source]:
                problems.append(f"{relative}:{number}: {source} may not include {included} "
                                f"(allowed: {', '.join(allowed[source]) or 'nothing outside itself'})")
    for cycle in find_cycles(edges):
        problems.append("include cycle between folders: " + " -> ".join(cycle + (cycle[0],)))
    return problems


def self_test() -> int:
    """Plants each kind of fault in a scratch tree and checks that the check names it, and that a clean
    tree passes. Exit 0 when every case behaves."""
    cases = [
        # (name, files {path: includes}, rules, lines expected among the problems; [] = must be clean)
        ("clean layering",
         {"casework/engine/core/A.h": ["casework/engine/math/V.h", "casework/engine/core/B.h", "vector"],
          "casework/engine/core/B.h": [], "casework/engine/math/V.h": [],
          "casework/progress/P.cpp": ["casework/engine/core/A.h", "support/NotInTree.h"]},
         ALLOWED, []),
        ("cycle between game folders",
         {"casework/progress/P.cpp": ["casework/staging/S.h"], "casework/staging/S.h": [],
          "casework/staging/S.cpp": ["casework/progress/P.h"], "casework/progress/P.h": []},
         ALLOWED,
         ["casework/progress/P.cpp:1: casework/progress may not include casework/staging/S.h",
          "include cycle between folders: casework/progress -> casework/staging -> casework/progress"]),
        ("cycle through three folders, all includes allowed by loose rules",
         {"a/A.h": ["b/B.h"], "b/B.h": ["c/C.h"], "c/C.h": ["a/A.h"]},
         {"a": ["b"], "b": ["c"], "c": []},
         ["include cycle between folders: a -> b -> c -> a"]),
        ("engine reaching up",
         {"casework/engine/core/W.cpp": ["casework/progress/P.h"], "casework/progress/P.h": []},
         ALLOWED, ["casework/engine/core/W.cpp:1: casework/engine/core may not include casework/progress/P.h"]),
        ("engine core naming a part of the engine",
         {"casework/engine/core/W.cpp": ["casework/engine/camera/C.h"], "casework/engine/camera/C.h": []},
         ALLOWED,
         ["casework/engine/core/W.cpp:1: casework/engine/core may not include casework/engine/camera/C.h"]),
        ("host reaching the loader, angle brackets",
         {"casework/host/H.cpp": ["<casework/loader/G.h>"], "casework/loader/G.h": []},
         ALLOWED, ["casework/host/H.cpp:1: casework/host may not include casework/loader/G.h"]),
        ("loader reaching the host",
         {"casework/loader/G.cpp": ["casework/host/H.h"], "casework/host/H.h": []},
         ALLOWED, ["casework/loader/G.cpp:1: casework/loader may not include casework/host/H.h"]),
        ("folder without a rule",
         {"casework/newgame/N.cpp": ["casework/engine/core/A.h"], "casework/engine/core/A.h": []},
         ALLOWED, ["casework/newgame/N.cpp:1: folder casework/newgame has no rule in scripts/check-includes.py"]),
        ("rules that form a cycle", {}, {"a": ["b"], "b": ["a"]},
         ["the rules themselves form a cycle: a -> b -> a"]),
    ]
    failures = 0
    for name, files, rules, expected in cases:
        with tempfile.TemporaryDirectory() as scratch:
            root = pathlib.Path(scratch)
            for relative, includes in files.items():
                path = root / relative
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text("".join(f"#include {i if i.startswith('<') else chr(34) + i + chr(34)}\n"
                                        for i in includes), encoding="utf-8")
            problems = check(root, rules)
        missing = [e for e in expected if not any(p.startswith(e) for p in problems)]
        unexpected = problems if not expected else []
        if missing or unexpected:
            failures += 1
            print(f"self-test '{name}': expected {expected or 'no problem'}, got {problems}")
    print(f"check-includes self-test: {len(cases) - failures} of {len(cases)} cases behave")
    return 1 if failures else 0


def main() -> int:
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src"
    if not root.is_dir():
        print(f"check-includes: no source folder {root}", file=sys.stderr)
        return 2
    problems = check(root, ALLOWED)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
