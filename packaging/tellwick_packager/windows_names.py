"""How Windows finds the file that a name from the list names below the
program's folder: the characters no name holds, "." and ".." taken
lexically, and case ignored."""
import os
import re
from collections import namedtuple

# Characters that no Windows file name holds.
NOT_IN_NAMES = set('<>:"|?*') | {chr(code) for code in range(1, 32)}
# The payload's names that one component matches, which Windows cannot tell apart.
Ambiguous = namedtuple("Ambiguous", "matches")


def case_key(name):
    """Windows compares names by upper-casing each character on its own."""
    return "".join(c.upper() if len(c.upper()) == 1 else c for c in name)


def windows_path(name):
    """The folders and file name below the program's folder that Windows
    makes of the name, as it drops "." and takes ".." back lexically; None
    when ".." climbs out of the program's folder."""
    components = []
    for component in re.split(r"[\\/]", name):
        if component == "..":
            if not components:
                return None
            components.pop()
        elif component not in ("", "."):
            components.append(component)
    return components


def find_in_payload(payload, components):
    """The payload's own spelling of the path, found as Windows finds a file,
    ignoring case; None when there is none; Ambiguous when a component
    matches two names."""
    found = []
    for component in components:
        folder = os.path.join(payload, *found)
        if not os.path.isdir(folder):
            return None
        names = os.listdir(folder)
        matches = (
            [component]
            if component in names
            else [name for name in names if case_key(name) == case_key(component)]
        )
        if len(matches) > 1:
            return Ambiguous(sorted(matches))
        if not matches:
            return None
        found.append(matches[0])
    return found
