#!/usr/bin/env python3
"""Checks the coroutine rule on awaited calls (DESIGN.md, "Coroutines and lifetimes", rule 7).

g++ 12 miscompiles temporaries that live across a suspension inside a compound expression, so:
- no co_await inside the condition of an if, while, for or switch, nor inside a ternary;
- the awaited call's argument lists hold no braced initialiser, no lambda and no constructed
  container (QJsonArray, QJsonObject, QStringList, QList, QVector, std::vector): build those in
  a plain statement first. QString temporaries and plain values are fine.

Statements are read across lines; comments and the contents of string and character literals
are ignored. Usage: check_coroutine_rule.py [--root DIR] FOLDER_OR_FILE...
Prints one line per breach (file:line: what, then the statement) and exits with 1 when there
is any, 2 when a path cannot be read. With --cases FILE it checks its own reading instead: it
compares what it finds in FILE with the "expect:" notes there.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".cxx")
CONDITION_KEYWORDS = {"if", "while", "for", "switch"}
CONTAINERS = ("QJsonArray", "QJsonObject", "QStringList", "QList", "QVector", "std::vector")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
CONTAINER_CONSTRUCTION = re.compile(
    r"(?<![A-Za-z_0-9:.>])(?:" + "|".join(re.escape(name) for name in CONTAINERS) + r")\s*(?:<[^;(){}]*>\s*)?[({]"
)


def blank_out(text):
    """The text with comments and the contents of literals replaced by blanks (line breaks kept),
    so that brackets, keywords and question marks in them are not read as code."""
    out = []
    i = 0
    n = len(text)

    def keep_newlines(chunk):
        return "".join("\n" if c == "\n" else " " for c in chunk)

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(keep_newlines(text[i:end]))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(keep_newlines(text[i:end]))
            i = end
        elif c == '"':
            # A raw string: R"delim( ... )delim", possibly after an encoding prefix.
            if i > 0 and text[i - 1] == "R" and (i < 2 or not (text[i - 2].isalnum() and text[i - 2] not in "uUL8")):
                open_paren = text.find("(", i + 1)
                delimiter = text[i + 1 : open_paren]
                closing = ")" + delimiter + '"'
                end = text.find(closing, open_paren + 1)
                end = n if end < 0 else end + len(closing)
                out.append('"' + keep_newlines(text[i + 1 : end - 1]) + '"')
                i = end
                continue
            j = i + 1
            while j < n and text[j] != '"' and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append('"' + keep_newlines(text[i + 1 : j]) + '"')
            i = j + 1
        elif c == "'":
            if i > 0 and text[i - 1].isdigit():  # a digit separator: 1'000
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append("'" + keep_newlines(text[i + 1 : j]) + "'")
            i = j + 1
        else:
            out.append(c)
            i += 1
    code = "".join(out)
    # Preprocessor lines are no statements.
    return re.sub(r"(?m)^[ \t]*#.*$", lambda m: " " * len(m.group(0)), code)


class Opener:
    """An open bracket: its character, where it is, and the word before it."""

    def __init__(self, char, position, word_before):
        self.char = char
        self.position = position
        self.word_before = word_before


def word_before(code, position):
    j = position - 1
    while j >= 0 and code[j] in " \t\n":
        j -= 1
    end = j + 1
    while j >= 0 and (code[j].isalnum() or code[j] == "_"):
        j -= 1
    return code[j + 1 : end]


def previous_char(code, position):
    j = position - 1
    while j >= 0 and code[j] in " \t\n":
        j -= 1
    return code[j] if j >= 0 else ""


def matching_close(code, position):
    """The position just after the bracket that closes the one at position."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = []
    for k in range(position, len(code)):
        c = code[k]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ")]}":
            if stack and stack[-1] == c:
                stack.pop()
            if not stack:
                return k + 1
    return len(code)


def awaited_argument_lists(code, start):
    """The argument lists (inside the brackets) of the call chain that follows co_await at start:
    name, name::name, a.b, a->b, name<...>, each call's (...) in turn."""
    lists = []
    k = start
    n = len(code)
    while k < n:
        while k < n and code[k] in " \t\n":
            k += 1
        if k >= n:
            break
        m = IDENTIFIER.match(code, k)
        if m:
            k = m.end()
            continue
        if code.startswith("::", k) or code.startswith("->", k):
            k += 2
            continue
        if code[k] == ".":
            k += 1
            continue
        if code[k] == "<":
            # Template arguments, when a call or a scope follows them.
            close = code.find(">", k)
            after = close + 1
            while 0 < after < n and code[after] in " \t\n":
                after += 1
            if close > 0 and not re.search(r"[;{}]", code[k:close]) and (code.startswith("(", after) or code.startswith("::", after)):
                k = close + 1
                continue
            break
        if code[k] == "(":
            end = matching_close(code, k)
            lists.append((k + 1, end - 1))
            k = end
            continue
        break
    return lists


def lambda_at(code, position):
    """Whether the [ at position opens a lambda (not a subscript)."""
    before = previous_char(code, position)
    return before == "" or not (before.isalnum() or before in "_)]>\"'")


def breaches_in(code):
    """(position, message) for every breach in the blanked-out code."""
    found = []
    stack = []
    for k, c in enumerate(code):
        if c in "([{":
            stack.append(Opener(c, k, word_before(code, k)))
        elif c in ")]}":
            if stack:
                stack.pop()
        elif code.startswith("co_await", k) and (k == 0 or not (code[k - 1].isalnum() or code[k - 1] == "_")):
            after = k + len("co_await")
            if after < len(code) and (code[after].isalnum() or code[after] == "_"):
                continue
            if word_before(code, k) == "operator":
                continue
            found.extend((k, message) for message in context_breaches(code, k, stack))
            found.extend((k, message) for message in argument_breaches(code, after))
    return found


def context_breaches(code, position, stack):
    messages = []
    # The brackets around it up to the nearest block: a lambda body inside a condition holds
    # statements of its own.
    innermost = len(stack)
    for index in range(len(stack) - 1, -1, -1):
        opener = stack[index]
        if opener.char == "{":
            break
        innermost = index
        if opener.char == "(" and opener.word_before in CONDITION_KEYWORDS:
            messages.append("co_await inside the condition of " + opener.word_before)
            break
    # A ternary at its own depth: from the bracket (or statement start) before it to the end of
    # its bracket (or statement).
    region_start = stack[-1].position + 1 if stack else 0
    j = position - 1
    depth = 0
    while j >= region_start:
        c = code[j]
        if depth == 0 and c in ";}":
            break
        if c in ")]}":
            depth += 1
        elif c in "([{":
            depth -= 1
        j -= 1
    start = j + 1
    depth = 0
    k = start
    ternary = False
    while k < len(code):
        c = code[k]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and c == ";":
            break
        elif depth == 0 and c == "?":
            ternary = True
        k += 1
    if ternary:
        messages.append("co_await inside a ternary")
    return messages


def argument_breaches(code, after):
    messages = []
    for begin, end in awaited_argument_lists(code, after):
        arguments = code[begin:end]
        # Constructed containers first; their own brackets are no further breach.
        rest = list(arguments)
        for m in CONTAINER_CONSTRUCTION.finditer(arguments):
            name = re.match(r"[A-Za-z_:]+", m.group(0)).group(0)
            messages.append("a constructed " + name + " in the awaited call's arguments")
            close = matching_close(arguments, m.end() - 1)
            rest[m.start() : close] = " " * (close - m.start())
        rest = "".join(rest)
        if any(c == "[" and lambda_at(rest, k) for k, c in enumerate(rest)):
            messages.append("a lambda in the awaited call's arguments")
        elif "{" in rest:
            messages.append("a braced initialiser in the awaited call's arguments")
    return messages


def statement_at(original, code, position):
    """The statement around position, on one line, for the report."""
    start = position
    depth = 0
    while start > 0:
        c = code[start - 1]
        if depth == 0 and c in ";}":
            break
        if c in ")]}":
            depth += 1
        elif c in "([{":
            if depth == 0:
                break
            depth -= 1
        start -= 1
    end = position
    depth = 0
    while end < len(code):
        c = code[end]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and c == ";":
            end += 1
            break
        end += 1
    # Comments before it are blanks in code.
    while start < end and code[start] in " \t\n":
        start += 1
    return " ".join(original[start:end].split())


def check_file(path, shown_path):
    with open(path, encoding="utf-8", errors="replace") as handle:
        original = handle.read()
    code = blank_out(original)
    lines = []
    for position, message in breaches_in(code):
        line = code.count("\n", 0, position) + 1
        lines.append("%s:%d: %s: %s" % (shown_path, line, message, statement_at(original, code, position)))
    return lines


def source_files(path):
    if os.path.isfile(path):
        yield path
        return
    for folder, subfolders, files in os.walk(path):
        subfolders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def check_cases(path):
    """Compares what the check reports on a file of cases with its "expect:" notes."""
    with open(path, encoding="utf-8") as handle:
        original = handle.read()
    expected = {}
    for number, line in enumerate(original.split("\n"), start=1):
        m = re.search(r"// expect: (.*)$", line)
        if m:
            expected[number] = [part.strip() for part in m.group(1).split(",")]
    code = blank_out(original)
    found = {}
    for position, message in breaches_in(code):
        found.setdefault(code.count("\n", 0, position) + 1, []).append(message)
    wrong = []
    for number in sorted(set(expected) | set(found)):
        wanted = expected.get(number, [])
        got = found.get(number, [])
        matched = len(wanted) == len(got) and all(any(part in message for message in got) for part in wanted)
        if not matched:
            wrong.append("%s:%d: expected %s, found %s" % (path, number, wanted or "nothing", got or "nothing"))
    for line in wrong:
        print(line)
    print("%d cases, %d wrong" % (len(expected), len(wrong)))
    return 1 if wrong or not expected else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".", help="the folder the paths are relative to")
    parser.add_argument("--cases", help="a file of cases with expect: notes, checked instead of the paths")
    parser.add_argument("paths", nargs="*")
    options = parser.parse_args()
    if options.cases:
        return check_cases(options.cases)
    if not options.paths:
        parser.error("no folder or file to check")
    report = []
    checked = 0
    for given in options.paths:
        path = os.path.join(options.root, given)
        if not os.path.exists(path):
            print("no such file or folder: " + given, file=sys.stderr)
            return 2
        for file in source_files(path):
            checked += 1
            report.extend(check_file(file, os.path.relpath(file, options.root)))
    for line in report:
        print(line)
    print("%d breaches in %d files" % (len(report), checked))
    return 1 if report else 0


if __name__ == "__main__":
    sys.exit(main())
