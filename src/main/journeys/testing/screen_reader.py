#!/usr/bin/python3
"""A screen reader's view of an application, asked again and again: the
desktop's accessibility services read through pyatspi, as a screen reader
does, by one long-lived client.

usage: screen_reader.py APPLICATION-NAME PATIENCE-SECONDS

Waits, on the desktop's change events, until an application of that name
shows a window, then answers each line "read" on standard input with one JSON
object per accessible of the windows of every application of that name (a
program may publish each of its windows apart), depth first, and a line
"end": the window it is in (the index of the top-level window), its depth, its key (the
accessible id), role name, name, state names, its extents in its window's
pixels (x, y, width, height) and, where it has them, its text and its value
(current, minimum, maximum). A read that meets an accessible as it goes away
is read again. Exits with status 1 and a reason on standard error when
no such application shows within the patience; ends at the end of its input.
"""

import json
import os
import sys

import pyatspi
from gi.repository import Atspi, GLib

# The desktop-wide wait for an application is the accessibility tests' own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../libs/kelp-windows/kelp/a11y/atspi/testing"))
from read_tree import wait_for  # noqa: E402


def applications(name):
    """Every application of that name that shows a window: each window of
    the program may publish itself as an application of its own."""
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clear_cache()
    return [app for app in desktop if app is not None and app.name == name and app.childCount > 0]


def application(name):
    found = applications(name)
    return found[0] if found else None


def described(acc, window, depth):
    interfaces = acc.get_interfaces()
    extents = [0, 0, 0, 0]
    if "Component" in interfaces:
        e = acc.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        extents = [e.x, e.y, e.width, e.height]
    line = {
        "window": window,
        "depth": depth,
        "key": acc.get_accessible_id() or "",
        "role": acc.getRoleName(),
        "name": acc.name or "",
        "states": sorted(pyatspi.stateToString(s) for s in acc.getState().getStates()),
        "extents": extents,
    }
    if "Text" in interfaces:
        line["text"] = acc.queryText().getText(0, -1)
    if "Value" in interfaces:
        value = acc.queryValue()
        line["value"] = [value.currentValue, value.minimumValue, value.maximumValue]
    return line


def walk(acc, window, depth, out):
    for child in acc:
        if child is None:
            continue
        out.append(json.dumps(described(child, window, depth)))
        walk(child, window, depth + 1, out)


def read_once(name):
    # Every read asks the application afresh, found again by its name: an
    # application that published its tree anew is read as it is now, and
    # nothing a read saw before stands in for what the window shows.
    out = []
    index = 0
    for app in applications(name):
        app.clear_cache()
        for window in app:
            if window is None:
                continue
            out.append(json.dumps(described(window, index, 0)))
            walk(window, index, 1, out)
            index += 1
    return out


def read(name):
    # A read that meets an accessible as it goes away is read again.
    for _ in range(10):
        try:
            return read_once(name)
        except (GLib.Error, NotImplementedError):
            continue
    return []


def main():
    name, patience = sys.argv[1], int(sys.argv[2])
    Atspi.set_timeout(patience * 1000, patience * 1000)
    app = wait_for(name, patience, find=application)
    if app is None:
        sys.stderr.write("no application named %r showed a window on the desktop within %d s\n" % (name, patience))
        return 1
    for command in sys.stdin:
        if command.strip() == "read":
            lines = read(name)
            sys.stdout.write("".join(line + "\n" for line in lines) + "end\n")
            sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
