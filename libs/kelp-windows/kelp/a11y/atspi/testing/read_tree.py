#!/usr/bin/python3
"""Reads an application's accessible tree as a screen reader does, through
pyatspi over the desktop's accessibility bus (found through the session bus).

usage: read_tree.py APPLICATION-NAME PATIENCE-SECONDS

Waits, on the desktop's change events, until an application of that name
shows a window, then prints one JSON object per accessible below it, depth
first: its key (the accessible id), role name, name, description, state names
its interfaces and, where it has them, its extents in its window's pixels
(x, y, width, height), its value (current, minimum, maximum) and its text.
Exits with status 1 and a reason on standard error when no such application
shows within the patience.
"""

import json
import sys

import pyatspi
from gi.repository import GLib


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name and app.childCount > 0:
            return app
    return None


def wait_for(name, patience, find=application):
    """The first application that `find` returns for the name, looked for on
    each change of the desktop until the patience runs out; None then."""
    found = []

    def look(*_):
        app = find(name)
        if app is not None and not found:
            found.append(app)
            pyatspi.Registry.stop()
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    # Listening first, then looking once: an application that showed before
    # the listener was in place is found by the first look.
    pyatspi.Registry.registerEventListener(look, "object:children-changed")
    GLib.idle_add(look)
    GLib.timeout_add_seconds(patience, give_up)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(look, "object:children-changed")
    return found[0] if found else None


def described(acc):
    line = {
        "key": acc.get_accessible_id() or "",
        "role": acc.getRoleName(),
        "name": acc.name or "",
        "description": acc.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in acc.getState().getStates()),
    }
    interfaces = acc.get_interfaces()
    line["interfaces"] = sorted(interfaces)
    if "Component" in interfaces:
        e = acc.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        line["extents"] = [e.x, e.y, e.width, e.height]
    if "Value" in interfaces:
        value = acc.queryValue()
        line["value"] = [value.currentValue, value.minimumValue, value.maximumValue]
    if "Text" in interfaces:
        line["text"] = acc.queryText().getText(0, -1)
    return line


def walk(acc, depth, out):
    for child in acc:
        if child is None:
            continue
        line = described(child)
        line["depth"] = depth
        out.write(json.dumps(line) + "\n")
        walk(child, depth + 1, out)


def main():
    name, patience = sys.argv[1], int(sys.argv[2])
    app = wait_for(name, patience)
    if app is None:
        sys.stderr.write("no application named %r showed a window on the desktop within %d s\n" % (name, patience))
        return 1
    walk(app, 0, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
