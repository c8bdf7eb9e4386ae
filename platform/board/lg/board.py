#!/usr/bin/python3
"""A started board's console, through labgrid (gwsim board start/run/console).

    board.py wait ENV              returns once the board's shell answers
    board.py run ENV -- CMD ARG..  runs the command on the board, prints its
                                   output, exits with its status
    board.py console ENV           the console for a person (Ctrl-] ends it)

ENV is the environment gwsim writes for a started board: its console on a
loopback port (NetworkSerialPort, raw), a SerialDriver and a ShellDriver.
"""
import os
import select
import shlex
import sys
import termios
import tty

from labgrid import Environment
from labgrid.driver.serialdriver import TIMEOUT  # what its read raises when nothing came

RUN_TIMEOUT = 600  # a firmware upgrade on the emulated board takes a while
ESCAPE = b"\x1d"  # Ctrl-]


def target_of(env):
    return Environment(env).get_target("main")


def run(env, argv):
    shell = target_of(env).get_driver("ShellDriver")
    out, _, status = shell.run(" ".join(shlex.quote(a) for a in argv), timeout=RUN_TIMEOUT)
    for line in out:
        print(line)
    return status


def console(env):
    serial = target_of(env).get_driver("SerialDriver")
    stdin = sys.stdin.fileno()
    saved = termios.tcgetattr(stdin) if os.isatty(stdin) else None
    print("gwsim: board console; Ctrl-] ends it", file=sys.stderr)
    try:
        if saved:
            tty.setraw(stdin)
        while True:
            ready, _, _ = select.select([stdin], [], [], 0.05)
            if ready:
                data = os.read(stdin, 256)
                if not data or ESCAPE in data:
                    return 0
                serial.write(data)
            try:
                data = serial.read(size=4096, timeout=0.05)
            except TIMEOUT:  # nothing to show this time
                data = b""
            if data:
                os.write(sys.stdout.fileno(), data)
    finally:
        if saved:
            termios.tcsetattr(stdin, termios.TCSADRAIN, saved)


def main(argv):
    if len(argv) >= 3 and argv[1] == "wait":
        target_of(argv[2]).get_driver("ShellDriver")
        return 0
    if len(argv) >= 5 and argv[1] == "run" and argv[3] == "--":
        return run(argv[2], argv[4:])
    if len(argv) == 3 and argv[1] == "console":
        return console(argv[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
