"""The rules that the File Install List, as the program reads it, and its
payload are checked by."""
import os
import re
import stat

from tellwick_packager.findings import shown
from tellwick_packager.list_tool import as_read, refusal
from tellwick_packager.package_names import PROGRAM_NAME, READ_ME_NAME, TOP_FOLDER
from tellwick_packager.rules import Rule
from tellwick_packager.windows_names import (
    NOT_IN_NAMES,
    Ambiguous,
    case_key,
    find_in_payload,
    windows_path,
)

UTF8_BOM = b"\xef\xbb\xbf"
# The shortest folder that the ZIP's files can be extracted to.
SHORTEST_FOLDER = f"X:\\{TOP_FOLDER}\\"
# What each kind of file that is neither regular nor a folder is called.
NOT_REGULAR = {
    stat.S_IFIFO: "a pipe",
    stat.S_IFCHR: "a character device",
    stat.S_IFBLK: "a block device",
    stat.S_IFSOCK: "a socket",
}


def own_names(facts):
    """The packages' own files beside the handheld files, by case_key."""
    return {
        case_key(PROGRAM_NAME): "the program",
        case_key(facts.list_name): "the File Install List",
        case_key(READ_ME_NAME): "the read-me",
    }


def encoding_hint(entry, code_page):
    """Why the bytes may not be the name the vendor meant, or ""."""
    if entry.name.startswith(UTF8_BOM):
        return (
            f"; the list begins with a UTF-8 byte order mark, which the program reads "
            f"as the start of this name: save the list in code page {code_page} "
            f"without one"
        )
    if b"\r" in entry.name:
        return "; a CR that no LF follows stays in the name"
    try:
        utf8 = entry.name.decode("utf-8")
    except UnicodeDecodeError:
        return ""
    if utf8.isascii():
        return ""
    return (
        f"; the list seems to be saved as UTF-8, where these bytes read {shown(utf8)}, "
        f"but the program reads it in code page {code_page}: save the list in "
        f"code page {code_page}"
    )


def file_problem(payload, path):
    """What keeps the run from reading the payload's file at `path`, which
    the payload lists: the rule and the text that follows the file's name,
    or None and None. It is decided by where the path leads and by what
    stat tells; only a regular file is opened, to learn whether this user
    may read it, as a pipe or a device might never answer."""
    if not os.path.realpath(path).startswith(os.path.realpath(payload) + os.sep):
        return Rule.leads_out_through_link, "leads out of the payload through a symbolic link"
    try:
        mode = os.stat(path).st_mode
        if stat.S_ISREG(mode):
            os.close(os.open(path, os.O_RDONLY))
    except OSError as error:
        return Rule.unreadable, f"cannot be read: {error.strerror}"
    if stat.S_ISDIR(mode):
        return Rule.names_a_folder, "is a folder, not a file"
    if not stat.S_ISREG(mode):
        return Rule.not_a_file, f"is {NOT_REGULAR[stat.S_IFMT(mode)]}, not a regular file"
    return None, None


def named_file(payload, entry, code_page, facts):
    """The payload path ("/" between folders) that the entry names, as the
    payload spells it, or None when there is none; and the rule and the text
    of what is wrong with it as a file to install, or None and None."""
    try:
        name = entry.name.decode(f"cp{code_page}")
    except UnicodeDecodeError as failure:
        return (
            None,
            Rule.byte_not_in_code_page,
            (
                f"holds the byte 0x{entry.name[failure.start]:02X}, which is no "
                f"character in code page {code_page}" + encoding_hint(entry, code_page)
            ),
        )
    if re.match(r"[A-Za-z]:", name):
        return (
            None,
            Rule.names_a_drive,
            (
                "names a drive, outside the payload: the program reads every name "
                "from its own folder"
            ),
        )
    bad = sorted(set(name) & NOT_IN_NAMES)
    if bad:
        return (
            None,
            Rule.not_in_file_names,
            (
                f"holds {shown(bad[0])}, which no Windows file name may hold"
                + encoding_hint(entry, code_page)
            ),
        )
    components = windows_path(name)
    if components is None:
        return None, Rule.leads_out, 'leads out of the payload with ".."'
    if not components:
        return None, Rule.names_program_folder, "names the program's own folder, not a file"
    try:
        found = find_in_payload(payload, components)
    except OSError as error:
        folder = os.path.relpath(error.filename, payload).replace(os.sep, "/")
        where = "the payload" if folder == "." else f"the folder {shown(folder)}"
        return None, Rule.unreadable, f"lies in {where}, which cannot be listed: {error.strerror}"
    if isinstance(found, Ambiguous):
        return (
            None,
            Rule.case_ambiguous,
            (
                f"matches {' and '.join(shown(match) for match in found.matches)} "
                f"in the payload, which Windows cannot tell apart"
            ),
        )
    if found is None:
        return (
            None,
            Rule.names_no_file,
            "names no file in the payload" + encoding_hint(entry, code_page),
        )
    relative = "/".join(found)
    rule, problem = file_problem(payload, os.path.join(payload, *found))
    if problem:
        return relative, rule, problem
    own = own_names(facts).get(case_key(relative))
    if own:
        return (
            relative,
            Rule.own_name,
            (f"is the name of {own}, which the packages hold there themselves"),
        )
    return relative, None, None


# The checks of the list and its payload, each named after the Rule it
# checks, and each the text of its finding or None, or a list of them where
# it finds several: first those of each entry, in the list's order and
# up to the entry's first error, then those of the list as a whole.


def line_cut(entry, code_page, facts):
    if entry.cut:
        return (
            f"the line is longer than {facts.entry_max - 1} bytes: the program cuts it after "
            f"{facts.entry_max} bytes and asks for each piece as a file of its own; the first "
            f"begins {shown((entry.name or b'')[:40].decode(f'cp{code_page}', 'replace'))}"
        )


def line_skipped(entry):
    if entry.name is None:
        return "the line begins with a zero byte: the program skips it"


def name_ended_early(entry, code_page):
    if entry.zero_at is not None:
        return (
            f'a zero byte ends the name "{as_read(entry, code_page)}" early: the program '
            f"ignores the rest of the line"
        )


def same_file(earlier, facts):
    """The entry names the file that the earlier one, if any, names."""
    if earlier is not None:
        return (
            f"names the same file as line {earlier.line}: the second request would fail "
            f"with {refusal(facts)}"
        )


def same_file_name(earlier, facts):
    """The entry names a file of the same name as the earlier one's, if any."""
    if earlier is not None:
        return (
            f"has the same file name as line {earlier.line}: Palm Desktop queues files by "
            f"name in one folder, so the second request would fail with {refusal(facts)}"
        )


def list_ended_early(end_of_list):
    if end_of_list is not None and end_of_list[1] > 0:
        return (
            f"line {end_of_list[0]}: a 0x1A byte ends the list: the program never reads "
            f"the {end_of_list[1]} bytes after it"
        )


def names_nothing(entries, facts):
    if not any(entry.name is not None for entry in entries):
        return f"{facts.list_name} names no file: the program would install nothing"


def left_out(payload, mentioned, facts):
    """The payload's files that no entry names, and the finding of each."""
    problems = []
    for folder, _, files in sorted(os.walk(payload)):
        for file in sorted(files):
            path = os.path.relpath(os.path.join(folder, file), payload).replace(os.sep, "/")
            if path != facts.list_name and path not in mentioned:
                problems.append(
                    (
                        path,
                        f"{shown(path)} in the payload is named nowhere in the list "
                        f"and is left out of the packages",
                    )
                )
    return problems


def fits_nowhere(entry, facts):
    """Whether the entry's full path passes the limit even in the shortest folder."""
    return len(entry.name) > facts.path_limit - len(SHORTEST_FOLDER)


def too_long_anywhere(names, code_page, facts):
    """The names whose full path passes the limit even in the shortest folder,
    and the finding of each."""
    return [
        (
            entry,
            f'line {entry.line}: "{as_read(entry, code_page)}" is {len(entry.name)} bytes '
            f"long: even in {SHORTEST_FOLDER} its full path passes {facts.path_limit} bytes, "
            f"and the program refuses it unless Windows keeps short (8.3) names there",
        )
        for entry in names
        if fits_nowhere(entry, facts)
    ]


def longest_folder(names, code_page, facts):
    """The longest folder the program may run from, the entry that sets it
    (None where the list's own name does), and the warning that tells it;
    None, None and None for a list that names nothing, or a name too long
    for any folder, where no folder would do until it is shortened."""
    longest = max(names, key=lambda entry: len(entry.name), default=None)
    if longest is None or fits_nowhere(longest, facts):
        return None, None, None
    if len(longest.name) > len(facts.list_name):
        limit = facts.path_limit - len(longest.name)
        reason = (
            f'the full path of line {longest.line}, "{as_read(longest, code_page)}" '
            f"({len(longest.name)} bytes), passes {facts.path_limit} bytes and the program "
            f"refuses it"
        )
    else:
        limit = facts.path_limit - len(facts.list_name)
        reason = f'the program cannot open "{facts.list_name}"'
        longest = None
    return (
        limit,
        longest,
        f"the program's folder may be at most {limit} bytes long, its trailing "
        f"backslash included, unless Windows keeps short (8.3) names there: in a "
        f"longer one {reason}",
    )


def check_entries(payload, entries, code_page, facts, findings):
    """Reports every problem of each entry, in the list's order. Returns the
    entries and payload paths of the files named, every payload path that an
    entry names, and the entries whose names the program asks for."""
    named = []
    mentioned = set()
    cut_lines = set()
    by_path = {}
    by_file_name = {}
    for entry in entries:
        if entry.line in cut_lines:
            continue
        problem = line_cut(entry, code_page, facts)
        if problem:
            cut_lines.add(entry.line)
            findings.add(Rule.line_cut, f"line {entry.line}: {problem}", entry.line)
            continue
        problem = line_skipped(entry)
        if problem:
            findings.add(Rule.line_skipped, f"line {entry.line}: {problem}", entry.line)
            continue
        file = as_read(entry, code_page)
        problem = name_ended_early(entry, code_page)
        if problem:
            findings.add(Rule.name_ended_early, f"line {entry.line}: {problem}", entry.line, file)
        path, rule, problem = named_file(payload, entry, code_page, facts)
        mentioned.add(path)
        if not problem:
            file_name = path.rsplit("/", 1)[-1]
            rule, problem = Rule.same_file, same_file(by_path.get(case_key(path)), facts)
            if not problem:
                rule, problem = Rule.same_file_name, same_file_name(
                    by_file_name.get(case_key(file_name)), facts
                )
        if problem:
            findings.add(rule, f'line {entry.line}: "{file}" {problem}', entry.line, file)
            continue
        by_path[case_key(path)] = by_file_name[case_key(file_name)] = entry
        named.append((entry, path))
    names = [entry for entry in entries if entry.name is not None and entry.line not in cut_lines]
    return named, mentioned, names


def check_list(payload, entries, end_of_list, code_page, facts, findings):
    """Reports every problem of the list and its payload. Returns the entries
    and payload paths of the files named, in the list's order, and the longest
    folder the program may run from."""
    named, mentioned, names = check_entries(payload, entries, code_page, facts, findings)
    problem = list_ended_early(end_of_list)
    if problem:
        findings.add(Rule.list_ended_early, problem, end_of_list[0])
    problem = names_nothing(entries, facts)
    if problem:
        findings.add(Rule.names_nothing, problem)
    for path, problem in left_out(payload, mentioned, facts):
        findings.add(Rule.left_out, problem, file=path)
    for entry, problem in too_long_anywhere(names, code_page, facts):
        findings.add(Rule.too_long_anywhere, problem, entry.line, as_read(entry, code_page))
    limit, longest, problem = longest_folder(names, code_page, facts)
    if problem:
        findings.add(
            Rule.longest_folder,
            problem,
            longest and longest.line,
            longest and as_read(longest, code_page),
        )
    return named, limit
