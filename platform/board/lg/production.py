#!/usr/bin/python3
"""The production line on a board, through its serial console with labgrid:
arm, each manufacturing write, the record read back from the flash, the unit
report. Prints each command and its output; exit status 1 when one fails.

    production.py ENV    ENV: a labgrid environment with target "main"
                         (gwsim board create's labgrid.yaml, or a real unit's)
"""
import sys

from labgrid import Environment

LINE = [
    "cat /proc/mtd",
    "wyci ATBT 1",
    "wyci ATWriteVornaMac 0257590010A4 86 1 0",
    "wyci ATBT 1",
    "wyci ATSeriesNumber WY16A0001234Z",
    "wyci ATBT 1",
    "wyci ATWriteWpaPsk demo-key-0001",
    "hexdump -C -s 0x1ff00 -n 167 /dev/mtd0",
    "wyci ATDumpROMMRD",
]


def main(env):
    target = Environment(env).get_target("main")
    target.get_driver("ShellStrategy").transition("shell")
    shell = target.get_driver("ShellDriver")
    for cmd in LINE:
        print(f"board$ {cmd}")
        out, _, status = shell.run(cmd, timeout=120)
        print("\n".join(out))
        if status != 0:
            print(f"production: {cmd!r} ended with status {status}", file=sys.stderr)
            return 1
    target.get_driver("ShellStrategy").transition("off")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
