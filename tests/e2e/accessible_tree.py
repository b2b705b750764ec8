#!/usr/bin/python3
"""What a program shows assistive technologies, read straight from AT-SPI.

  accessible_tree.py children APP          the children of APP's window, one "role|name" a line
  accessible_tree.py press APP CELL        presses cell CELL (1..30) of its board by its action

Exits with 1 when the program, its window or the cell cannot be found over AT-SPI.
"""
import sys

import pyatspi


def window_of(app_name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == app_name:
            for window in app:
                if window is not None and window.getRole() == pyatspi.ROLE_FRAME:
                    return window
    sys.exit(f"no window of {app_name} over AT-SPI")


def board_of(window):
    for child in window:
        if child.getRole() == pyatspi.ROLE_TABLE and child.childCount == 30:
            return child
    sys.exit("no board of 30 cells in the window")


def main(argv):
    if len(argv) >= 3 and argv[1] == "children":
        for child in window_of(argv[2]):
            print(f"{child.getRoleName()}|{child.name}")
        return 0
    if len(argv) == 4 and argv[1] == "press":
        cell = board_of(window_of(argv[2]))[int(argv[3]) - 1]
        action = cell.queryAction()
        # Qt gives each action's name as its English word, capitalised.
        names = [action.getName(i).lower() for i in range(action.nActions)]
        if "press" not in names:
            sys.exit(f"cell {argv[3]} has no press action: {names}")
        return 0 if action.doAction(names.index("press")) else 1
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
