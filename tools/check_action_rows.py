#!/usr/bin/env python3
"""Checks that the hostile suite's action rows reach every built screen and dialog.

Read from the sources:
- the dialog classes: every class under src/ deriving from DialogLayer, directly or through
  one of its subclasses (AlertDialog, NameFormDialog, ...);
- the built routes: the route names in src/app/route_table.cpp;
- the launchers: tests/hostile/launcher_table.cpp, each entry with the class of the dialog it
  shows (entry(QStringLiteral("name"), "DialogClass", ...));
- the action rows: tests/hostile/actions_*.cpp, each row's `.start = ...`, `.dialogs = {...}`
  and `.routes = {...}` (the routes it reaches on its way, which the suite checks it reached)
  written as literals.

Fails (exit 1), naming each, when a built route is the start of no row ("/site/web" is started
from by "/site/web" and "/site/web (...)") and in no row's routes, when a dialog class is
neither in a row's dialogs nor a launcher's, when a launcher has no row starting from
"dialog:<launcher>" (unless another launcher of the same dialog class has one), and when a row
names a start, a dialog, a route or a launcher that does not exist.
Usage: check_action_rows.py [--root DIR]
"""

import argparse
import os
import re
import sys

CLASS_HEAD = re.compile(r"\bclass\s+([A-Za-z_]\w*)\s*(?:final\s*)?:\s*([^{;]*)\{")
BASE = re.compile(r"(?:public|protected|private)?\s*(?:virtual\s+)?([A-Za-z_][\w:]*)")
ROUTE = re.compile(r"(?:\b(?:none|withDefault|keyDefaults|required)|\bscreen<\s*\w+\s*>)\s*\(\s*QStringLiteral\(\"([^\"]+)\"\)")
LAUNCHER = re.compile(r"\bentry\(\s*QStringLiteral\(\"(\w+)\"\)\s*,\s*\"(\w+)\"")
START = re.compile(r"\.start\s*=\s*(?:QStringLiteral\(\s*)?\"([^\"]+)\"")
DIALOGS = re.compile(r"\.dialogs\s*=\s*\{([^}]*)\}")
ROUTES = re.compile(r"\.routes\s*=\s*\{([^}]*)\}")
LITERAL = re.compile(r"\"([^\"]*)\"")


def without_comments(text):
    """The text with // and /* */ comments blanked (string literals kept as they are)."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
        elif text[i] == '"':
            end = i + 1
            while end < n and text[end] != '"':
                end += 2 if text[end] == "\\" else 1
            out.append(text[i:end + 1])
            i = end + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


# Routes, launchers and dialogs with no action row yet (each a row still to write): none now.
KNOWN_GAPS = set()


def read(path):
    with open(path, encoding="utf-8") as handle:
        return without_comments(handle.read())


def sources(folder):
    for directory, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(directory, name)


def dialog_classes(src):
    """Every class deriving from DialogLayer, by name, with the file declaring it."""
    bases = {}
    where = {}
    for path in sources(src):
        for match in CLASS_HEAD.finditer(read(path)):
            names = [BASE.match(part.strip()).group(1) for part in match.group(2).split(",") if part.strip()]
            bases[match.group(1)] = [name.split("::")[-1] for name in names]
            where[match.group(1)] = path
    found = {}
    changed = True
    while changed:
        changed = False
        for name, parents in bases.items():
            if name not in found and any(p == "DialogLayer" or p in found for p in parents):
                found[name] = where[name]
                changed = True
    return found, {name: bases[name] for name in found}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    root = parser.parse_args().root
    src = os.path.join(root, "src")
    hostile = os.path.join(root, "tests", "hostile")

    dialogs, parents = dialog_classes(src)
    routes = ROUTE.findall(read(os.path.join(src, "app", "route_table.cpp")))
    launchers = dict(LAUNCHER.findall(read(os.path.join(hostile, "launcher_table.cpp"))))
    starts = set()
    reached = set()
    passed = set()
    for name in sorted(os.listdir(hostile)):
        if name.startswith("actions_") and name.endswith(".cpp"):
            text = read(os.path.join(hostile, name))
            starts.update(START.findall(text))
            for listed in DIALOGS.findall(text):
                reached.update(LITERAL.findall(listed))
            for listed in ROUTES.findall(text):
                passed.update(LITERAL.findall(listed))

    problems = []
    if not dialogs:
        problems.append("no class deriving from DialogLayer found under " + src)
    if not routes:
        problems.append("no route found in src/app/route_table.cpp")
    if not launchers:
        problems.append("no launcher entry found in tests/hostile/launcher_table.cpp")

    def starts_at(route):
        return any(start == route or start.startswith(route + " (") for start in starts)

    for route in routes:
        if not starts_at(route) and route not in passed:
            problems.append(f'route {route}: no action row starts from it (.start = "{route}") '
                            f'nor reaches it on its way (.routes = {{"{route}"}})')
    for launcher, dialog in sorted(launchers.items()):
        if dialog not in dialogs:
            problems.append(f"launcher {launcher}: its dialog {dialog} is no DialogLayer class under src/")
        # A launcher of a dialog that another launcher's row already presses in (the plain
        # selectable list, which the Cloudflare picker shows) has nothing of its own to send.
        shared = any(other != launcher and shown == dialog and "dialog:" + other in starts
                     for other, shown in launchers.items())
        # A launcher's dialog reached through its screen's own button (a row's dialogs) is
        # pressed in there.
        if "dialog:" + launcher not in starts and not shared and dialog not in reached:
            problems.append(f'launcher {launcher}: no action row starts from it (.start = "dialog:{launcher}") '
                            f"and no row reaches its dialog {dialog}")
    # A row or a launcher that shows a dialog shows its bases too (a dialog built on the name
    # form is a name form).
    covered = set(launchers.values()) | reached
    grown = True
    while grown:
        grown = False
        for dialog in list(covered):
            for parent in parents.get(dialog, []):
                if parent in dialogs and parent not in covered:
                    covered.add(parent)
                    grown = True
    for dialog, path in sorted(dialogs.items()):
        if dialog not in covered:
            problems.append(f"dialog {dialog} ({os.path.relpath(path, root)}): in no action row's dialogs "
                            "and no launcher entry (nor a subclass of it)")
    for dialog in sorted(reached - set(dialogs)):
        problems.append(f"a row's dialogs name {dialog}, which is no DialogLayer class under src/")
    for start in sorted(starts):
        if start.startswith("dialog:"):
            if start[len("dialog:"):] not in launchers:
                problems.append(f"a row starts from {start}, which is no launcher entry")
        elif not any(start == route or start.startswith(route + " (") for route in routes):
            problems.append(f"a row starts from {start}, which is no built route")
    for route in sorted(passed - set(routes)):
        problems.append(f"a row's routes name {route}, which is no built route")

    # What has no row yet, named here so that the check holds everything else; an entry that
    # gains a row must leave the list.
    known = [problem for problem in problems if problem.split(":")[0] in KNOWN_GAPS]
    problems = [problem for problem in problems if problem not in known]
    for gap in sorted(KNOWN_GAPS):
        if not any(problem.startswith(gap + ":") for problem in known):
            problems.append(f"{gap}: has its row now; remove it from KNOWN_GAPS")
    for problem in known:
        print("known gap, " + problem)
    for problem in problems:
        print(problem)
    print(f"{len(routes)} routes, {len(dialogs)} dialog classes, {len(launchers)} launchers, "
          f"{len(starts)} row starts: {len(problems)} missing or unknown")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
