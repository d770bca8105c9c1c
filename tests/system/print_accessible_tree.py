#!/usr/bin/python3
"""Prints what the screen reader library (pyatspi, Orca's) finds in the newest program on the accessibility bus:
one line per object of its windows that shows, "role<TAB>name", a parent before its children. The bus is the one
AT_SPI_BUS_ADDRESS names. What the program answers is bounded, in depth and in count, as from any peer."""
import sys

import pyatspi

MAX_DEPTH = 48
MAX_OBJECTS = 4000


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def walk(accessible, depth, lines):
    if depth > MAX_DEPTH or len(lines) >= MAX_OBJECTS or not showing(accessible):
        return
    name = accessible.name.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")
    lines.append(f"{accessible.getRoleName()}\t{name}")
    for index in range(min(accessible.childCount, MAX_OBJECTS)):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            walk(child, depth + 1, lines)


def main():
    programs = [program for program in pyatspi.Registry.getDesktop(0) if program is not None]
    if not programs:
        print("no program on the accessibility bus", file=sys.stderr)
        return 1
    lines = []
    for window in programs[-1]:
        if window is not None:
            walk(window, 0, lines)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
