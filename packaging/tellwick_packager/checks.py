"""Every check of a payload, in the order the command tells them: its File
Install List, as the program reads it, then every file the list names, as
the handheld takes it."""
import os
from collections import namedtuple

from tellwick_packager.findings import shown
from tellwick_packager.handheld_files import check_handheld_files
from tellwick_packager.install_list import check_list, file_problem
from tellwick_packager.rules import Rule

# The handheld files read, in the list's order, and the longest folder the
# program may run from (None where the payload has no list).
Checked = namedtuple("Checked", "handheld_files limit")


def check_payload(list_tool, payload, code_page, findings):
    """Reports into `findings` every problem of the payload, the folder as
    given; returns what was Checked."""
    list_name = list_tool.facts.list_name
    folder = os.path.abspath(payload)
    list_path = os.path.join(folder, list_name)
    try:
        os.lstat(list_path)
    except FileNotFoundError:
        findings.add(Rule.no_list, f"{shown(payload)} holds no {shown(list_name)}")
        return Checked([], None)
    except OSError:
        pass  # such as a payload that may not be searched: stat fails alike, below
    rule, problem = file_problem(folder, list_path)
    if problem:
        findings.add(rule, f"{shown(list_name)} {problem}", file=list_name)
        return Checked([], None)
    entries, end_of_list = list_tool.read(list_path)
    named, limit = check_list(folder, entries, end_of_list, code_page, list_tool.facts, findings)
    return Checked(check_handheld_files(folder, named, code_page, findings), limit)
