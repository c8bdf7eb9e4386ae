#!/usr/bin/python3
"""Kernel splats in a board's log: what the kernel prints when code misuses
it. Not the word "bug": QEMU's malta PCI host logs "[Firmware Bug]: BAR n:
invalid; can't size" at every boot.

    splat.py LOG...   prints every splat line; exit status 1 when there is one
"""
import re
import sys

SPLAT = re.compile(
    r"BUG:|WARNING:|cut here|Oops|Call Trace|possible recursive locking|"
    r"possible circular locking|inconsistent lock state|suspicious RCU usage|"
    r"sleeping function called from invalid context|scheduling while atomic|"
    r"unreferenced object|Kernel panic")


def splats(text):
    return [line for line in text.splitlines() if SPLAT.search(line)]


def main(paths):
    found = []
    for path in paths:
        with open(path, errors="replace") as log:
            found += [f"{path}: {line}" for line in splats(log.read())]
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
