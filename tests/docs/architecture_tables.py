#!/usr/bin/env python3
"""Keeps docs/architecture.md's tables true to the code.

- The upward-interface table names exactly the classes that an area declares
  with a registration slot (setCurrent / setRunning) and that a class of a
  higher area implements.
- The signal table names exactly the classes whose wiring the application
  delegate sets (setWiring in core/AppDelegate.cpp) or whose signals it
  connects directly.
- The folder table has one row per folder of libs/, platform/ and tools/.

Prints each difference and exits 1 when there is one.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
AREAS_ROOT = ROOT / "MFP_APPL" / "MFP_CLASS"


def area_order():
    text = (ROOT / "MFP_APPL" / "CMakeLists.txt").read_text()
    return re.findall(r"tessaro_area\(\w+\s+(\w+)", text)


def headers(area):
    folder = AREAS_ROOT / area
    return [p for p in folder.glob("*.h")]


def section(doc, heading):
    start = doc.index(heading)
    following = doc.find("\n## ", start + len(heading))
    return doc[start:following if following != -1 else len(doc)]


def table_first_column(text, header_start):
    """Backticked names in the first cell of each row of the table whose
    header line starts with `header_start`."""
    names = []
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if not line.startswith(header_start):
            continue
        for row in lines[i + 2:]:
            if not row.startswith("|"):
                break
            first = row.split("|")[1]
            names += re.findall(r"`([^`]+)`", first)
        break
    return names


def upward_interfaces(order):
    declared = {}
    for rank, area in enumerate(order):
        for header in headers(area):
            text = header.read_text(errors="replace")
            for cls in re.findall(r"^class\s+(\w+)\b[^;]*$", text, re.M):
                if re.search(r"static\s+void\s+set(Current|Running)\(\s*%s\s*\*" % cls, text):
                    declared[cls] = rank
    found = set()
    for rank, area in enumerate(order):
        for path in list(headers(area)) + list((AREAS_ROOT / area).glob("*.cpp")):
            text = path.read_text(errors="replace")
            for bases in re.findall(r"^(?:class|struct)\s+\w+[^:{;]*:\s*([^{;]+)\{", text, re.M):
                for base in re.findall(r"public\s+(\w+)", bases):
                    if base in declared and declared[base] < rank:
                        found.add(base)
    return found


def wired_objects():
    text = (AREAS_ROOT / "core" / "AppDelegate.cpp").read_text()
    found = set(re.findall(r"(\w+)::setWiring\(", text))
    found |= set(re.findall(r"connect\([^,]+,\s*&(\w+)::\w+", text))
    core_classes = {p.stem for p in (AREAS_ROOT / "core").glob("*.h")}
    return {name for name in found if name not in core_classes and not name.startswith("Q")}


def main():
    doc = (ROOT / "docs" / "architecture.md").read_text()
    faults = []

    upward = section(doc, "## Calling upward")
    listed = {name.split(" ")[0] for name in table_first_column(upward, "| Interface")}
    found = upward_interfaces(area_order())
    for name in sorted(found - listed):
        faults.append(f"upward interface {name} is missing from the table")
    for name in sorted(listed - found):
        faults.append(f"the table lists {name}, which no higher area implements")

    listed = {name for name in table_first_column(upward, "| Object") if not name.startswith("(")}
    found = wired_objects()
    for name in sorted(found - listed):
        faults.append(f"{name}'s signals are connected by the application but missing from the signal table")
    for name in sorted(listed - found):
        faults.append(f"the signal table lists {name}, whose signals the application does not connect")

    below = section(doc, "## Below the areas")
    listed = set(table_first_column(below, "| Folder"))
    found = {f"{top}/{p.name}" for top in ("libs", "platform", "tools") for p in (ROOT / top).iterdir() if p.is_dir()}
    for name in sorted(found - listed):
        faults.append(f"folder {name} has no row in the folder table")
    for name in sorted(listed - found):
        faults.append(f"the folder table lists {name}, which does not exist")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
