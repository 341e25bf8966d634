#!/usr/bin/env python3
"""Checks the include graph between the source folders: no folder includes one it may not, and no cycle.

Usage: scripts/check-includes.py [source-root]   (default: src/ beside this script)
Exit 0 when clean; 1 with one line per offending include (file:line, the include, the rule) and every
cycle between folders spelled out; 2 when the source root does not exist.

A folder is a unit of src/: `casework/engine/core`, `casework/progress`, `tool`, ... Includes inside one
folder are free. ALLOWED below is the one list of which folder may include which; docs/engine.md explains
it. The rules themselves are checked to form no cycle, so a wrong edit here fails too.
"""
import pathlib
import re
import sys

ENGINE = ["casework/engine/" + part for part in ("core", "math", "ui", "media", "camera", "store", "services")]

# Folder -> folders it may include (besides itself). This is the one list of the rules.
#
# The engine includes nothing above it. Inside it, math and store stand alone, core builds on them, and the
# parts (ui, media, camera, services) build on core; core names their types only by declaration (the world's
# queries over cameras and buttons are defined in those folders).
ENGINE_FLOOR = ["casework/engine/core", "casework/engine/math"]
ALLOWED = {
    "casework/engine/math": [],
    "casework/engine/store": [],
    "casework/engine/core": ["casework/engine/math", "casework/engine/store"],
    "casework/engine/media": ENGINE_FLOOR,
    "casework/engine/ui": ENGINE_FLOOR + ["casework/engine/media"],
    "casework/engine/camera": ENGINE_FLOOR,
    "casework/engine/services": ENGINE_FLOOR,
    # The game systems are layered: each may include the engine and the systems listed before it.
    # dialogue and minigames are peers at the top; nothing below includes them.
    "casework/scenario": ENGINE,
    "casework/services": ENGINE + ["casework/scenario"],
    "casework/progress": ENGINE + ["casework/scenario", "casework/services"],
    "casework/staging": ENGINE + ["casework/scenario", "casework/services", "casework/progress"],
    "casework/dialogue": ENGINE + ["casework/scenario", "casework/services", "casework/progress",
                                   "casework/staging"],
    "casework/minigames": ENGINE + ["casework/scenario", "casework/services", "casework/progress",
                                    "casework/staging"],
    # Scene files know only the engine: game types reach the loader through the type registry.
    "casework/loader": ENGINE,
    # The host (what a player or a test host needs) knows only the engine.
    "casework/host": ENGINE,
    # The tool: the loader, the host and the engine. The game folders reach it only through registration.
    "tool": ENGINE + ["casework/loader", "casework/host"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(relative: str) -> str:
    return str(pathlib.PurePosixPath(relative).parent)


def find_cycles(edges: dict) -> list:
    """Every elementary cycle reachable in a small graph, each once (rotated to start at its least node)."""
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


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src"
    if not root.is_dir():
        print(f"check-includes: no source folder {root}", file=sys.stderr)
        return 2
    problems = []
    for cycle in find_cycles({k: set(v) for k, v in ALLOWED.items()}):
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
            target = folder_of(match.group(1))
            if target == source or not (root / match.group(1)).exists():
                continue
            edges.setdefault(source, set()).add(target)
            if source not in ALLOWED:
                problems.append(f"{relative}:{number}: folder {source} has no rule in scripts/check-includes.py")
            elif target not in ALLOWED[source]:
                problems.append(f"{relative}:{number}: {source} may not include {match.group(1)} "
                                f"(allowed: {', '.join(ALLOWED[source]) or 'nothing outside itself'})")
    for cycle in find_cycles(edges):
        problems.append("include cycle between folders: " + " -> ".join(cycle + (cycle[0],)))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
