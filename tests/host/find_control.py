#!/usr/bin/python3
"""Finds a control of a shown window through the accessibility bus, as a
screen reader does, so that a test clicks it wherever the layout put it.

Usage: find_control.py [--within GROUP] WINDOW ROLE [NAME]

WINDOW is the window's title, ROLE the control's accessible role ("push
button", "radio button", "check box", "combo box", "text", "label", "menu"
for a menu of the menu bar), NAME
its accessible name (a button's label; a drop-down list is named by the
item it shows, a text field by the text it holds); without NAME any name
matches. GROUP limits the search to
the group box of that caption. Prints one line per control found, in the
window's order: the centre's x and y in screen pixels, a tab and the name.
Exits with 1 when none is found.
"""
import sys

import pyatspi


# Menus are not walked: asking for their items' states makes GTK's
# accessibility complain. The menu bar is, to find its menus.
UNWALKED = {"menu", "combo box"}


def walk(node):
    yield node
    if node.getRoleName() in UNWALKED:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def name_of(node):
    if node.getRoleName() == "text":
        text = node.queryText()
        return text.getText(0, text.characterCount)
    return node.name


def shown(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def main(args):
    within = None
    if len(args) >= 2 and args[0] == "--within":
        within, args = args[1], args[2:]
    if len(args) not in (2, 3):
        sys.exit(__doc__)
    title, role = args[0], args[1]
    name = args[2] if len(args) == 3 else None
    found = False
    desktop = pyatspi.Registry.getDesktop(0)
    for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
        if app is None:
            continue
        for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
            if window is None or window.name != title or not shown(window):
                continue
            scopes = [window]
            if within is not None:
                scopes = [n for n in walk(window) if n.getRoleName() == "panel" and n.name == within]
            for scope in scopes:
                for node in walk(scope):
                    if node.getRoleName() != role or (name is not None and name_of(node) != name):
                        continue
                    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    print(f"{box.x + box.width // 2} {box.y + box.height // 2}\t{name_of(node)}")
                    found = True
    sys.exit(0 if found else 1)


if __name__ == "__main__":
    main(sys.argv[1:])
