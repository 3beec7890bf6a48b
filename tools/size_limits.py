#!/usr/bin/env python3
"""Lists the product's source files over 700 lines and functions over 120 lines.

    tools/size_limits.py [--files N] [--functions N] [root]

Product code is every C and C++ file git tracks, less tests, benchmarks, fuzz
targets and the generated tables (trained data and class tables, written by the
generators under tools/). Functions are found by their bodies: a brace block at
namespace or class level that follows a parameter list. Lambdas and local
classes count with the function that holds them. Exits 1 when anything is over.
"""
import argparse
import os
import re
import subprocess
import sys

GENERATED = {
    "libs/libKVD/src/fdstockdata.cpp",
    "libs/shelfwright/CIB/CIBSceneClassTables.cpp",
}
SKIPPED_FOLDERS = ("tests", "bench", "fuzz")
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp)$")


def product_files(root):
    listed = subprocess.run(["git", "-C", root, "ls-files"], capture_output=True,
                            text=True, check=True).stdout.split("\n")
    for path in listed:
        if not SOURCE.search(path) or path in GENERATED:
            continue
        if any(part in SKIPPED_FOLDERS for part in path.split("/")[:-1]):
            continue
        yield path


def blank_comments_and_literals(text):
    """The text with comments, strings and character literals blanked, newlines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]{0,16})\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():   # digit separator 1'000
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "#" and (i == 0 or text[i - 1] == "\n" or text[:i].rstrip(" \t").endswith("\n")):
            # Preprocessor lines (with continuations) hold no bodies.
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] != "\\":
                    break
                j = k + 1
            out.append(re.sub(r"[^\n]", " ", text[i:k]))
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


SCOPE_HEAD = re.compile(r"\b(namespace|class|struct|union|enum)\b[^;{}()]*$|extern\s*$")
NAME_BEFORE_PARAMS = re.compile(r"([~A-Za-z_][\w:~<>]*|operator\s*[^\s(]+)\s*$")


def function_name(head):
    """The name of the function whose head (text before its body) this is, or None."""
    head = head.rstrip()
    # Strip what may stand between the parameter list and the body.
    head = re.sub(r"(\b(const|noexcept|override|final|volatile|mutable)\b|&&?|\s)+$", "", head)
    head = re.sub(r"->\s*[\w:<>,\s*&]+$", "", head).rstrip()
    # A constructor's member initialisers: cut back to the parameter list.
    depth, i = 0, len(head) - 1
    while i >= 0:
        ch = head[i]
        if ch in ")]}":
            depth += 1
        elif ch in "([{":
            depth -= 1
        elif ch == ":" and depth == 0 and (i == 0 or head[i - 1] != ":") and (i + 1 >= len(head) or head[i + 1] != ":"):
            head = head[:i].rstrip()
            break
        i -= 1
    if not head.endswith(")"):
        return None
    depth = 0
    for i in range(len(head) - 1, -1, -1):
        if head[i] == ")":
            depth += 1
        elif head[i] == "(":
            depth -= 1
            if depth == 0:
                m = NAME_BEFORE_PARAMS.search(head[:i])
                if not m:
                    return None
                name = m.group(1)
                if name.split("::")[-1] in ("if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"):
                    return None
                return name
    return None


def long_functions(text, limit):
    code = blank_comments_and_literals(text)
    found = []
    stack = []          # for each open brace: "scope" or "body" or "other"
    segment_start = 0   # where the text before the next brace begins
    body_start = None
    body_name = None
    line = 1
    for i, ch in enumerate(code):
        if ch == "\n":
            line += 1
        elif ch in ";":
            if not stack or stack[-1] == "scope":
                segment_start = i + 1
        elif ch == "{":
            inside_scope = not stack or stack[-1] == "scope"
            if inside_scope:
                head = code[segment_start:i]
                last = head.strip().split("\n")[-1] if head.strip() else ""
                if SCOPE_HEAD.search(head.strip()) and not re.search(r"\)\s*$", head.strip()):
                    stack.append("scope")
                    segment_start = i + 1
                    continue
                name = function_name(head)
                if name:
                    stack.append("body")
                    body_start, body_name = line, name
                    continue
                stack.append("other")
            else:
                stack.append("other")
        elif ch == "}":
            if not stack:
                continue
            kind = stack.pop()
            if kind == "body":
                length = line - body_start + 1
                if length > limit:
                    found.append((body_start, length, body_name))
            if not stack or stack[-1] == "scope":
                segment_start = i + 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--files", type=int, default=700, help="longest file allowed (lines)")
    parser.add_argument("--functions", type=int, default=120, help="longest function allowed (lines)")
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    big_files, big_functions = [], []
    for path in product_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines = text.count("\n")
        if lines > args.files:
            big_files.append((lines, path))
        for start, length, name in long_functions(text, args.functions):
            big_functions.append((length, f"{path}:{start}", name))
    print(f"files over {args.files} lines: {len(big_files)}")
    for lines, path in sorted(big_files, reverse=True):
        print(f"  {lines:6d}  {path}")
    print(f"functions over {args.functions} lines: {len(big_functions)}")
    for length, where, name in sorted(big_functions, reverse=True):
        print(f"  {length:6d}  {where}  {name}")
    return 1 if big_files or big_functions else 0


if __name__ == "__main__":
    sys.exit(main())
