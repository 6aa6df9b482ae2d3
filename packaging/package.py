#!/usr/bin/python3
"""Checks a vendor's handheld files and packs them with the program for download.

Usage: package.py LIST_TOOL PROGRAM OUTPUT_DIR [--code-page N]
                  [--sign CERT.pfx --password-file FILE] [--timestamp URL] PAYLOAD_DIR

scripts/package builds LIST_TOOL (the program's own list cutter, built for
this machine) and PROGRAM, and runs this. PAYLOAD_DIR holds the File Install
List and the files it names. Every entry is read as the program will read it,
and every file it names as the handheld will take it, and checked first; only
a payload without errors is packed, into OUTPUT_DIR:
a ZIP for people who extract it, and a single-file setup that runs the
program from a folder of its own under the user's temporary folder. Either
both are written or neither is.
"""
import argparse
import bisect
import json
import os
import re
import shutil
import string
import struct
import subprocess
import sys
import zipfile
from collections import namedtuple

sys.dont_write_bytecode = True  # no __pycache__ in the vendor's copy of the source
import pe_resources  # noqa: E402

LIST_NAME = "TellwickPalm Files.txt"
PROGRAM_NAME = "TellwickPalmInstall.exe"
READ_ME_NAME = "Read Me.txt"
TOP_FOLDER = "TellwickPalmInstall"
ZIP_NAME = "TellwickPalmInstall.zip"
SETUP_NAME = "TellwickPalmSetup.exe"
# The program's report when Palm Desktop refuses a file it has already queued.
REFUSAL = '"The file ... could not be installed.  It may already be installed."'

PACKAGING = os.path.dirname(os.path.abspath(__file__))

# The program refuses a full path of more than 255 bytes, the list's own too.
PATH_LIMIT = 255
# The shortest folder that the ZIP's files can be extracted to.
SHORTEST_FOLDER = "X:\\" + TOP_FOLDER + "\\"
# Windows' ANSI code pages; Python's codecs of the same numbers decode them.
ANSI_CODE_PAGES = (874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258)
UTF8_BOM = b"\xef\xbb\xbf"
# Characters that no Windows file name holds.
NOT_IN_NAMES = set('<>:"|?*') | {chr(code) for code in range(1, 32)}
# A ZIP entry's time is the files' own unless fixed: the earliest a ZIP holds.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)

# A Palm database file: a 78-byte header that ends with its record list's
# count, the list's entries, then the data they point into, all big-endian.
DATABASE_HEADER = struct.Struct(">32sHHIIIIII4s4sIIH")
RECORD_ENTRY = struct.Struct(">I4x")  # data offset; attributes and unique ID
RESOURCE_ENTRY = struct.Struct(">4sHI")  # resource type, resource ID, data offset
RESOURCE_DATABASE = 0x0001  # header attributes
BACKUP = 0x0008
# The extensions each kind of database ships under; a web clipping
# application (.pqa) is a resource database too.
EXTENSIONS = {False: (".pdb",), True: (".prc", ".pqa")}
# Palm OS keeps each record, resource and info block in one memory chunk,
# and its memory manager makes none larger.
PIECE_LIMIT = 65505
# What a file that does not read as a Palm database seems to be, by its first bytes.
OTHER_KINDS = [
    (b"\x89PNG\r\n\x1a\n", "a PNG image"),
    (b"\xff\xd8\xff", "a JPEG image"),
    (b"GIF87a", "a GIF image"),
    (b"GIF89a", "a GIF image"),
    (b"PK\x03\x04", "a ZIP archive"),
    (b"\x1f\x8b", "a gzip archive"),
    (b"7z\xbc\xaf\x27\x1c", "a 7-Zip archive"),
    (b"Rar!\x1a\x07", "a RAR archive"),
    (b"%PDF-", "a PDF document"),
    (b"MZ", "a Windows program"),
    (b"\xff\xfe", "UTF-16 text"),
    (b"\xfe\xff", "UTF-16 text"),
]
# Control bytes that no text holds; text holds no zero byte, which every
# database name ends with.
NOT_IN_TEXT = re.compile(rb"[\x00-\x08\x0e-\x1f]")

# One entry of the list as the program cuts it; name is None for an entry
# that the program skips.
Entry = namedtuple("Entry", "line cut zero_at name")
Header = namedtuple(
    "Header",
    "name attributes version created modified backed_up "
    "modification_number app_info sort_info type creator "
    "unique_id_seed next_list count",
)
# A handheld file as read: its size, its header (None when the file is too
# short for one), and (what, data offset) for each list entry the file holds.
Database = namedtuple("Database", "size header entries")
# A file the list names, with what was read of it.
HandheldFile = namedtuple("HandheldFile", "entry path database")


class Failure(Exception):
    """A step of packing failed; the message says which and why."""


class Findings:
    """Errors and warnings, told as they are found."""

    def __init__(self):
        self.errors = 0

    def error(self, text):
        self.errors += 1
        print("error: " + text, file=sys.stderr)

    @staticmethod
    def warning(text):
        print("warning: " + text, file=sys.stderr)


def shown(name):
    """The name in double quotes, with control characters, and the bytes of no
    character that "surrogateescape" kept, written as \\xNN."""
    return (
        '"'
        + "".join(
            f"\\x{ord(c):02X}"
            if ord(c) < 0x20 or c == "\x7f"
            else f"\\x{ord(c) - 0xDC00:02X}"
            if 0xDC80 <= ord(c) <= 0xDCFF
            else c
            for c in name
        )
        + '"'
    )


def case_key(name):
    """Windows compares names by upper-casing each character on its own."""
    return "".join(c.upper() if len(c.upper()) == 1 else c for c in name)


# The packages' own files beside the handheld files, by case_key.
OWN_NAMES = {
    case_key(PROGRAM_NAME): "the program",
    case_key(LIST_NAME): "the File Install List",
    case_key(READ_ME_NAME): "the read-me",
}


def read_entries(list_tool, list_path):
    """The list's entries as the program cuts them, and where a 0x1A byte
    ended it: (line, bytes after it), or None."""
    output = subprocess.run([list_tool, list_path], check=True, capture_output=True).stdout
    entries = []
    end_of_list = None
    for line in output.splitlines():
        record = json.loads(line)
        if "end_of_list" in record:
            end_of_list = (record["line"], record["end_of_list"])
        else:
            name = record["name"]
            entries.append(
                Entry(
                    record["line"],
                    record["cut"],
                    record["zero_at"],
                    None if name is None else bytes.fromhex(name),
                )
            )
    return entries, end_of_list


def as_read(entry, code_page):
    """The entry's name as the program reads it, bytes of no character as \\xNN, in quotes."""
    return shown(entry.name.decode(f"cp{code_page}", "surrogateescape"))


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
    ignoring case; None when there is none; a text saying why when there are two."""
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
            return (
                f"matches {' and '.join(shown(match) for match in sorted(matches))} "
                f"in the payload, which Windows cannot tell apart"
            )
        if not matches:
            return None
        found.append(matches[0])
    return found


def named_file(payload, entry, code_page):
    """The payload path ("/" between folders) that the entry names, as the
    payload spells it, or None when there is none; and what is wrong with
    it as a file to install, or None."""
    try:
        name = entry.name.decode(f"cp{code_page}")
    except UnicodeDecodeError as failure:
        return None, (
            f"holds the byte 0x{entry.name[failure.start]:02X}, which is no "
            f"character in code page {code_page}" + encoding_hint(entry, code_page)
        )
    if re.match(r"[A-Za-z]:", name):
        return None, (
            "names a drive, outside the payload: the program reads every name "
            "from its own folder"
        )
    bad = sorted(set(name) & NOT_IN_NAMES)
    if bad:
        return None, (
            f"holds {shown(bad[0])}, which no Windows file name may hold"
            + encoding_hint(entry, code_page)
        )
    components = windows_path(name)
    if components is None:
        return None, 'leads out of the payload with ".."'
    if not components:
        return None, "names the program's own folder, not a file"
    found = find_in_payload(payload, components)
    if isinstance(found, str):
        return None, found
    no_file = "names no file in the payload" + encoding_hint(entry, code_page)
    if found is None:
        return None, no_file
    relative = "/".join(found)
    path = os.path.join(payload, *found)
    if not os.path.realpath(path).startswith(os.path.realpath(payload) + os.sep):
        return relative, "leads out of the payload through a symbolic link"
    if os.path.isdir(path):
        return relative, "names a folder, not a file"
    if not os.path.isfile(path):
        return relative, no_file
    own = OWN_NAMES.get(case_key(relative))
    if own:
        return relative, f"is the name of {own}, which the packages hold there themselves"
    return relative, None


# The rules the list and its payload are checked by, each the text of its
# finding or None, or a list of them where it finds several: first those of
# each entry, in the list's order and up to the entry's first error, then
# those of the list as a whole.


def line_cut(entry, code_page):
    if entry.cut:
        return (
            f"the line is longer than 258 bytes: the program cuts it after 259 bytes and "
            f"asks for each piece as a file of its own; the first begins "
            f"{shown((entry.name or b'')[:40].decode(f'cp{code_page}', 'replace'))}"
        )


def line_skipped(entry):
    if entry.name is None:
        return "the line begins with a zero byte: the program skips it"


def name_ended_early(entry, code_page):
    if entry.zero_at is not None:
        return (
            f"a zero byte ends the name {as_read(entry, code_page)} early: the program "
            f"ignores the rest of the line"
        )


def same_file(earlier):
    """The entry names the file that the earlier one, if any, names."""
    if earlier is not None:
        return (
            f"names the same file as line {earlier.line}: the second request would fail "
            f"with {REFUSAL}"
        )


def same_file_name(earlier):
    """The entry names a file of the same name as the earlier one's, if any."""
    if earlier is not None:
        return (
            f"has the same file name as line {earlier.line}: Palm Desktop queues files by "
            f"name in one folder, so the second request would fail with {REFUSAL}"
        )


def list_ended_early(end_of_list):
    if end_of_list is not None and end_of_list[1] > 0:
        return (
            f"line {end_of_list[0]}: a 0x1A byte ends the list: the program never reads "
            f"the {end_of_list[1]} bytes after it"
        )


def names_nothing(entries):
    if not any(entry.name is not None for entry in entries):
        return f"{LIST_NAME} names no file: the program would install nothing"


def left_out(payload, mentioned):
    """The payload's files that no entry names."""
    problems = []
    for folder, _, files in sorted(os.walk(payload)):
        for file in sorted(files):
            path = os.path.relpath(os.path.join(folder, file), payload).replace(os.sep, "/")
            if path != LIST_NAME and path not in mentioned:
                problems.append(
                    f"{shown(path)} in the payload is named nowhere in the list "
                    f"and is left out of the packages"
                )
    return problems


def too_long_anywhere(names, code_page):
    """The names whose full path passes the limit even in the shortest folder."""
    return [
        f"line {entry.line}: {as_read(entry, code_page)} is {len(entry.name)} bytes long: "
        f"even in {SHORTEST_FOLDER} its full path passes {PATH_LIMIT} bytes, and the "
        f"program refuses it unless Windows keeps short (8.3) names there"
        for entry in names
        if len(entry.name) > PATH_LIMIT - len(SHORTEST_FOLDER)
    ]


def longest_folder(names, code_page):
    """The longest folder the program may run from, and the warning that
    tells it; None and None for a list that names nothing."""
    longest = max(names, key=lambda entry: len(entry.name), default=None)
    if longest is None:
        return None, None
    if len(longest.name) > len(LIST_NAME):
        limit = PATH_LIMIT - len(longest.name)
        reason = (
            f"the full path of line {longest.line}, {as_read(longest, code_page)} "
            f"({len(longest.name)} bytes), passes {PATH_LIMIT} bytes and the program "
            f"refuses it"
        )
    else:
        limit = PATH_LIMIT - len(LIST_NAME)
        reason = f'the program cannot open "{LIST_NAME}"'
    return limit, (
        f"the program's folder may be at most {limit} bytes long, its trailing "
        f"backslash included, unless Windows keeps short (8.3) names there: in a "
        f"longer one {reason}"
    )


def check_entries(payload, entries, code_page, findings):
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
        where = f"line {entry.line}:"
        problem = line_cut(entry, code_page)
        if problem:
            cut_lines.add(entry.line)
            findings.error(f"{where} {problem}")
            continue
        problem = line_skipped(entry)
        if problem:
            findings.warning(f"{where} {problem}")
            continue
        problem = name_ended_early(entry, code_page)
        if problem:
            findings.warning(f"{where} {problem}")
        path, problem = named_file(payload, entry, code_page)
        mentioned.add(path)
        if not problem:
            file_name = path.rsplit("/", 1)[-1]
            problem = same_file(by_path.get(case_key(path))) or same_file_name(
                by_file_name.get(case_key(file_name))
            )
        if problem:
            findings.error(f"{where} {as_read(entry, code_page)} {problem}")
            continue
        by_path[case_key(path)] = by_file_name[case_key(file_name)] = entry
        named.append((entry, path))
    names = [entry for entry in entries if entry.name is not None and entry.line not in cut_lines]
    return named, mentioned, names


def check_payload(payload, entries, end_of_list, code_page, findings):
    """Reports every problem of the list and its payload. Returns the entries
    and payload paths of the files named, in the list's order, and the longest
    folder the program may run from."""
    named, mentioned, names = check_entries(payload, entries, code_page, findings)
    limit, limit_warning = longest_folder(names, code_page)
    for report, problems in [
        (findings.warning, [list_ended_early(end_of_list)]),
        (findings.error, [names_nothing(entries)]),
        (findings.warning, left_out(payload, mentioned)),
        (findings.error, too_long_anywhere(names, code_page)),
        (findings.warning, [limit_warning]),
    ]:
        for problem in filter(None, problems):
            report(problem)
    return named, limit


def read_database(data):
    """The file's bytes read as a Palm database, as far as they reach."""
    if len(data) < DATABASE_HEADER.size:
        return Database(len(data), None, [])
    header = Header._make(DATABASE_HEADER.unpack_from(data))
    layout = entry_layout(header)
    held = min(header.count, (len(data) - DATABASE_HEADER.size) // layout.size)
    entries = []
    for number in range(held):
        fields = layout.unpack_from(data, DATABASE_HEADER.size + number * layout.size)
        if layout is RESOURCE_ENTRY:
            entries.append((f"resource {shown_bytes(fields[0])} {fields[1]}", fields[2]))
        else:
            entries.append((f"record {number + 1} of {header.count}", fields[0]))
    return Database(len(data), header, entries)


def entry_layout(header):
    return RESOURCE_ENTRY if header.attributes & RESOURCE_DATABASE else RECORD_ENTRY


def list_end(header):
    return DATABASE_HEADER.size + entry_layout(header).size * header.count


def shown_bytes(text):
    """A database name or a four-byte code, in quotes, with every byte but
    printable ASCII written as \\xNN: the handheld's character set is not
    the desktop's."""
    return shown(text.decode("ascii", "surrogateescape"))


def database_name(header):
    return header.name.split(b"\0")[0]


def pieces(database):
    """(what, data offset) of the info blocks the header points to and of
    the list's entries."""
    header = database.header
    blocks = [
        (what, offset)
        for what, offset in (
            ("the app-info block", header.app_info),
            ("the sort-info block", header.sort_info),
        )
        if offset
    ]
    return blocks + database.entries


def piece_sizes(database):
    """(what, size) of every piece: up to the next piece's data, or to the file's end."""
    starts = sorted({offset for _, offset in pieces(database)} | {database.size})
    return [
        (what, starts[min(bisect.bisect_right(starts, offset), len(starts) - 1)] - offset)
        for what, offset in pieces(database)
    ]


def kind(header):
    if not header.attributes & RESOURCE_DATABASE:
        return "record database"
    return {b"appl": "application", b"pqa ": "web clipping application"}.get(
        header.type, "resource database"
    )


# The rules a handheld file is read by, each the text of its finding or None.
# A file's reading stops at its first error, so each rule may take the ones
# before it as kept.


def too_short(database):
    if database.header is None:
        return (
            f"is {database.size} bytes long, too short for the {DATABASE_HEADER.size}-byte "
            f"header of a Palm database"
        )


def name_unterminated(database):
    if b"\0" not in database.header.name:
        return (
            f"has a database name with no terminating zero byte within its "
            f"{len(database.header.name)} bytes"
        )


def name_empty(database):
    if not database_name(database.header):
        return "has an empty database name"


def name_unshowable(database):
    name = database_name(database.header)
    bad = re.search(rb"[^\x20-\x7e]", name)
    if bad:
        return (
            f"has the database name {shown_bytes(name)}, with the byte "
            f"0x{bad.group()[0]:02X}: Palm OS takes only ASCII characters from 0x20 to "
            f"0x7E in database names"
        )


def list_past_end(database):
    header = database.header
    if len(database.entries) < header.count:
        return (
            f"counts {header.count} entries in its header, whose list would end at byte "
            f"{list_end(header):,}, past the end of the file at {database.size:,}"
        )


def data_outside(database):
    start = list_end(database.header)
    for what, offset in pieces(database):
        if offset < start:
            return (
                f"has {what} at byte {offset:,}, inside its header and list, which end "
                f"at byte {start:,}"
            )
        if offset > database.size:
            return f"has {what} at byte {offset:,}, past the end of the file at {database.size:,}"


def offsets_backwards(database):
    for (before, earlier), (what, offset) in zip(database.entries, database.entries[1:]):
        if offset < earlier:
            return (
                f"has {what} at byte {offset:,}, before {before} at byte {earlier:,}: the "
                f"list's offsets go backwards"
            )


def piece_too_large(database):
    for what, size in piece_sizes(database):
        if size > PIECE_LIMIT:
            return (
                f"holds {size:,} bytes in {what}: the handheld keeps at most "
                f"{PIECE_LIMIT:,} bytes in one piece"
            )


READING_RULES = (
    too_short,
    name_unterminated,
    name_empty,
    name_unshowable,
    list_past_end,
    data_outside,
    offsets_backwards,
)


def no_palm_database(data):
    """What the file seems to be instead, or None."""
    if not data:
        seems = "it is empty"
    elif not NOT_IN_TEXT.search(data):
        seems = "it seems to be text"
    else:
        seems = next(
            (f"it seems to be {other}" for start, other in OTHER_KINDS if data.startswith(start)),
            None,
        )
    if seems:
        return (
            f"is no Palm database: {seems}, which Palm Desktop would queue only for the "
            f"handheld to reject at the next HotSync operation"
        )


def database_error(data, database):
    """The first rule the file breaks, or None. A file that does not read as
    a Palm database is told as what it seems to be, where that can be told."""
    for rule in READING_RULES:
        problem = rule(database)
        if problem:
            return no_palm_database(data) or problem
    return piece_too_large(database)


def extension_disagrees(path, database):
    resource = bool(database.header.attributes & RESOURCE_DATABASE)
    extensions = EXTENSIONS[resource]
    if not path.lower().endswith(extensions):
        return (
            f"is a {'resource' if resource else 'record'} database, whose file name ends "
            f"in {' or '.join(extensions)}"
        )


def no_backup(database):
    if not database.header.attributes & BACKUP:
        return (
            "has no backup flag: Palm Desktop keeps no copy of the database, and the user "
            "loses it with the handheld's data"
        )


def same_name(database, earlier):
    """The database shares its name, ignoring case, with an earlier file's."""
    name, earlier_name = (
        shown_bytes(database_name(header)) for header in (database.header, earlier.database.header)
    )
    where = f"line {earlier.entry.line}'s {shown(earlier.path)}"
    if name == earlier_name:
        return (
            f"holds the database {name}, as {where} does: the handheld knows a "
            f"database by its name, so installing the second replaces the first"
        )
    return (
        f"holds the database {name}, whose name differs only in case from that of "
        f"{where}, {earlier_name}: Palm Desktop backs each database up to a file "
        f"named after it, and Windows tells no case apart, so one copy replaces the other"
    )


def check_handheld_files(payload, named, code_page, findings):
    """Reads every named file as a Palm database and reports what the handheld
    would refuse or lose. Returns the files read, in the list's order."""
    handheld_files = []
    by_name = {}
    for entry, path in named:
        with open(os.path.join(payload, path), "rb") as file:
            data = file.read()
        database = read_database(data)
        where = f"line {entry.line}: {as_read(entry, code_page)}"
        problem = database_error(data, database)
        if problem:
            findings.error(f"{where} {problem}")
            continue
        for problem in filter(None, (extension_disagrees(path, database), no_backup(database))):
            findings.warning(f"{where} {problem}")
        handheld_file = HandheldFile(entry, path, database)
        earlier = by_name.setdefault(
            case_key(database_name(database.header).decode("ascii")), handheld_file
        )
        if earlier is not handheld_file:
            findings.error(f"{where} {same_name(database, earlier)}")
        handheld_files.append(handheld_file)
    return handheld_files


def print_summary(handheld_files):
    """What each file puts on the handheld, and what they need there together."""
    for entry, path, database in handheld_files:
        header = database.header
        entries = "resource" if header.attributes & RESOURCE_DATABASE else "record"
        print(
            f"line {entry.line}: {shown(path)}: {shown_bytes(database_name(header))}, "
            f"{kind(header)}, type {shown_bytes(header.type)}, "
            f"creator {shown_bytes(header.creator)}, "
            f"{header.count} {entries}{'' if header.count == 1 else 's'}, "
            f"{database.size:,} bytes"
        )
    total = sum(handheld_file.database.size for handheld_file in handheld_files)
    print(
        f"the handheld needs about {total:,} bytes for the {len(handheld_files)} "
        f"database{'s' if len(handheld_files) > 1 else ''}"
    )


def run(command, what):
    result = subprocess.run(
        command,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        text=True,
        errors="backslashreplace",
    )
    if result.returncode != 0:
        raise Failure(f"{what} failed:\n{result.stdout.rstrip()}")


def sign(options, source, target):
    """Authenticode with SHA-256; osslsigncode reads the password from its file."""
    command = [
        "osslsigncode",
        "sign",
        "-pkcs12",
        options.sign,
        "-readpass",
        options.password_file,
        "-h",
        "sha256",
    ]
    if options.timestamp:
        command += ["-ts", options.timestamp]
    run(command + ["-in", source, "-out", target], f"signing {os.path.basename(target)}")


def nsis_text(text):
    """The text as it stands inside an NSIS string in double quotes."""
    return text.replace("$", "$$").replace('"', '$\\"')


def write_zip(path, members):
    """Fixed times, order and attributes: the same members give the same bytes.
    Non-ASCII names are stored as UTF-8 with the ZIP's UTF-8 flag."""
    with zipfile.ZipFile(path, "w") as archive:
        for name, source in members:
            info = zipfile.ZipInfo(f"{TOP_FOLDER}/{name}", date_time=ZIP_TIME)
            info.create_system = 3  # Unix: read and written by its owner, read by all
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(source, "rb") as file:
                archive.writestr(info, file.read(), compresslevel=9)


def write_setup(work, path, members, version):
    """Compiles the NSIS setup, with the program's version information."""
    strings = {
        **version.strings,
        "InternalName": os.path.splitext(SETUP_NAME)[0],
        "OriginalFilename": SETUP_NAME,
    }
    language = version.string_tables[-1][0]
    with open(os.path.join(work, "version.nsh"), "w", encoding="utf-8") as nsis:
        nsis.write(
            f'Name "{nsis_text(strings["ProductName"])}"\n'
            f"VIProductVersion {version.product_version}\n"
            f"VIFileVersion {version.file_version}\n"
        )
        for key, value in sorted(strings.items()):
            nsis.write(
                f'VIAddVersionKey /LANG={language} "{nsis_text(key)}" "{nsis_text(value)}"\n'
            )
    # Sources under plain names, so that no name of a payload file has to
    # pass through makensis as a path of this machine.
    sources = os.path.join(work, "setup")
    os.mkdir(sources)
    with open(os.path.join(work, "files.nsh"), "w", encoding="utf-8") as files:
        folder = None
        for number, (name, source) in enumerate(members):
            *components, file_name = name.split("/")
            if components != folder:
                folder = components
                below = "".join("\\" + nsis_text(component) for component in components)
                files.write(f'SetOutPath "$0{below}"\n')
            copy = os.path.join(sources, str(number))
            shutil.copyfile(source, copy)
            files.write(f'File "/oname={nsis_text(file_name)}" "{nsis_text(copy)}"\n')
    run(
        [
            "makensis",
            "-V1",
            "-INPUTCHARSET",
            "UTF8",
            f"-DOUTFILE={path}",
            f"-DPROGRAM={PROGRAM_NAME}",
            f"-DVERSION_INFORMATION={os.path.join(work, 'version.nsh')}",
            f"-DFILES={os.path.join(work, 'files.nsh')}",
            os.path.join(PACKAGING, "setup.nsi"),
        ],
        "makensis",
    )


def write_read_me(path, product, limit):
    with open(os.path.join(PACKAGING, "read_me.txt"), encoding="ascii") as template:
        text = string.Template(template.read()).substitute(
            product=product, top_folder=TOP_FOLDER, program=PROGRAM_NAME, longest_folder=limit
        )
    with open(path, "wb") as read_me:
        read_me.write(text.replace("\n", "\r\n").encode("ascii"))


def pack(options, payload, handheld_files, limit):
    """Writes both packages into a work folder, then moves them out together."""
    work = os.path.join(options.output, "work")
    os.makedirs(work)
    try:
        program = os.path.join(work, PROGRAM_NAME)
        if options.sign:
            sign(options, options.program, program)
        else:
            shutil.copyfile(options.program, program)
        members = [(PROGRAM_NAME, program), (LIST_NAME, os.path.join(payload, LIST_NAME))]
        members += [(path, os.path.join(payload, path)) for _, path, _ in handheld_files]
        version = pe_resources.version_information(pe_resources.read(program))
        read_me = os.path.join(work, READ_ME_NAME)
        write_read_me(read_me, version.strings["ProductName"], limit)
        write_zip(
            os.path.join(work, ZIP_NAME), members[:2] + [(READ_ME_NAME, read_me)] + members[2:]
        )
        setup = os.path.join(work, "setup.exe")
        write_setup(work, setup, members, version)
        if options.sign:
            sign(options, setup, os.path.join(work, SETUP_NAME))
        else:
            os.rename(setup, os.path.join(work, SETUP_NAME))
        for name in (ZIP_NAME, SETUP_NAME):
            os.rename(os.path.join(work, name), os.path.join(options.output, name))
            size = os.path.getsize(os.path.join(options.output, name))
            print(f"{os.path.join(options.output, name)}: {size:,} bytes")
    finally:
        shutil.rmtree(work)


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("list_tool")
    parser.add_argument("program")
    parser.add_argument("output")
    parser.add_argument(
        "--code-page",
        type=int,
        default=1252,
        choices=ANSI_CODE_PAGES,
        metavar="N",
        help="the ANSI code page the list is read in (1252)",
    )
    parser.add_argument("--sign", metavar="CERT.pfx", help="sign with this PKCS#12 file")
    parser.add_argument("--password-file", metavar="FILE", help="the PKCS#12 file's password")
    parser.add_argument("--timestamp", metavar="URL", help="an RFC 3161 time-stamping server")
    parser.add_argument("payload")
    return parser.parse_args()


def main():
    options = parse_options()
    sys.stderr.reconfigure(errors="backslashreplace")
    # A package from an earlier run must not pass for one of this payload.
    for name in (ZIP_NAME, SETUP_NAME):
        if os.path.exists(os.path.join(options.output, name)):
            os.remove(os.path.join(options.output, name))
    shutil.rmtree(os.path.join(options.output, "work"), ignore_errors=True)
    os.makedirs(options.output, exist_ok=True)

    findings = Findings()
    if bool(options.sign) != bool(options.password_file):
        findings.error("--sign and --password-file go together")
    if options.timestamp and not options.sign:
        findings.error("--timestamp needs --sign")
    for path in filter(None, (options.sign, options.password_file)):
        if not os.path.isfile(path):
            findings.error(f"{path}: no such file")
    payload = os.path.abspath(options.payload)
    list_path = os.path.join(payload, LIST_NAME)
    if not os.path.isfile(list_path):
        findings.error(f'{options.payload} holds no "{LIST_NAME}"')
    else:
        entries, end_of_list = read_entries(options.list_tool, list_path)
        named, limit = check_payload(payload, entries, end_of_list, options.code_page, findings)
        handheld_files = check_handheld_files(payload, named, options.code_page, findings)
    if findings.errors:
        sys.exit(
            f"{findings.errors} error{'s' if findings.errors > 1 else ''}: "
            f"no package was written"
        )
    print_summary(handheld_files)
    try:
        pack(options, payload, handheld_files, limit)
    except Failure as failure:
        sys.exit(f"error: {failure}\nno package was written")


if __name__ == "__main__":
    main()
