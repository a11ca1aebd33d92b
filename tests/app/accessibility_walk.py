"""Walks the running window's accessibility tree over AT-SPI, as a screen
reader sees it, and fails on a control without a name or one that the
keyboard cannot reach.

    accessibility_walk.py APPLICATION_NAME

Every control a person acts on (buttons, fields, check boxes, tabs, menu
items, lists) must have a name. Each must also be reachable from the
keyboard: it takes the focus, or it has a key of its own (given as its key
binding, or in its description as "(Ctrl+Shift+H)", which is what a screen
reader reads out for a toggle), or it is an item of a menu (which the
keyboard opens from the menu bar). Pages that are not
shown are walked too: their controls are in the tree all the same.
Prints a summary of the tree (roles and their counts) and every fault.
"""
import re
import sys
import time
from collections import Counter

import pyatspi

CONTROLS = {
    "push button", "toggle button", "check box", "radio button", "text", "password text",
    "entry", "combo box", "spin button", "slider", "page tab", "menu item", "check menu item",
    "radio menu item", "list", "tree", "table", "link",
}
MENU_ITEMS = {"menu item", "check menu item", "radio menu item"}
# A standard part of a scrolling view, named by the toolkit's own roles.
UNNAMED_ALLOWED = {"scroll bar"}


def find_application(name, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == name:
                return application
        time.sleep(0.2)
    return None


KEY_IN_DESCRIPTION = re.compile(r"\((Ctrl|Alt|Shift|Meta|F\d+)[^)]*\)")


def has_key(node):
    if KEY_IN_DESCRIPTION.search(node.description or ""):
        return True
    try:
        action = node.queryAction()
    except NotImplementedError:
        return False
    return any(action.getKeyBinding(i) for i in range(action.nActions))


def path_of(node):
    parts = []
    while node is not None and node.getRoleName() != "application":
        parts.append("%s %r" % (node.getRoleName(), node.name))
        node = node.parent
    return " > ".join(reversed(parts))


def walk(node, roles, faults):
    role = node.getRoleName()
    roles[role] += 1
    if role in CONTROLS:
        if not node.name.strip() and role not in UNNAMED_ALLOWED:
            faults.append("no name: " + path_of(node))
        states = node.getState()
        reachable = (states.contains(pyatspi.STATE_FOCUSABLE) or role in MENU_ITEMS or
                     has_key(node))
        if not reachable:
            faults.append("not reachable from the keyboard: " + path_of(node))
    for child in node:
        if child is not None:
            walk(child, roles, faults)


def main():
    application = find_application(sys.argv[1])
    if application is None:
        print("the application %r did not appear on the accessibility bus" % sys.argv[1])
        return 1
    roles, faults = Counter(), []
    for window in application:
        if window is not None:
            walk(window, roles, faults)
    print("accessibility tree: " + ", ".join("%d %s" % (n, r) for r, n in sorted(roles.items())))
    for fault in faults:
        print("FAULT " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
