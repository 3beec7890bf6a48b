"""The index store the program writes: which category each filed picture has.

The store keeps one "category,attribute,path" line per filed picture under
IDXImage; a category is written major/minor (2030000 as 2/3).
"""
import plistlib


def filings(store):
    """Path -> category as the store writes it; OSError, KeyError or
    ValueError when the store cannot be read."""
    # The store's writer ends the file with a NUL byte, which plistlib refuses.
    with open(store, "rb") as f:
        text = plistlib.loads(f.read().rstrip(b"\0"))["IDXImage"].rstrip(b"\0").decode("utf-8", "replace")
    filed = {}
    for line in text.splitlines()[1:]:
        code, _, path = line.split(",", 2)
        filed[path] = code
    return filed


def category(code):
    """The store's form of a category code: 2030000 as "2/3"."""
    return "%d/%d" % (code // 1000000, code // 10000 % 100)
