"""The rules every file the list names is read by, as the handheld takes it:
as a Palm database. A vendor ships record databases (.pdb) and resource
databases (.prc, such as applications, and .pqa, a web clipping
application); anything else Palm Desktop would queue only for the handheld
to reject it at the next HotSync operation, long after the program has
reported success."""
import os
import re
from collections import namedtuple

from tellwick_packager import palm_database
from tellwick_packager.file_kinds import seems_to_be
from tellwick_packager.findings import shown, shown_bytes
from tellwick_packager.list_tool import as_read
from tellwick_packager.palm_database import (
    PIECE_LIMIT,
    RESOURCE_DATABASE,
    ResourceEntry,
    database_name,
)
from tellwick_packager.rules import Rule
from tellwick_packager.windows_names import case_key

# The extensions each kind of database ships under; a web clipping
# application (.pqa) is a resource database too.
EXTENSIONS = {False: (".pdb",), True: (".prc", ".pqa")}
# How the findings name the info blocks, by palm_database's names of them.
INFO_BLOCKS = {"app_info": "the app-info block", "sort_info": "the sort-info block"}

# A file the list names, with what was read of it.
HandheldFile = namedtuple("HandheldFile", "entry path database")


def entry_name(database, number):
    """How the findings name the list's entry."""
    entry = database.entries[number]
    if isinstance(entry, ResourceEntry):
        return f"resource {shown_bytes(entry.type)} {entry.id}"
    return f"record {number + 1} of {database.header.count}"


def piece_name(database, piece):
    """How the findings name one of palm_database's pieces."""
    return INFO_BLOCKS.get(piece) or entry_name(database, piece)


# The checks a handheld file is read by, each named after the Rule it checks
# and each the text of its finding or None. A file's reading stops at its
# first error, so each check may take the ones before it as kept.


def too_short(database):
    if database.header is None:
        return (
            f"is {database.size} bytes long, too short for the "
            f"{palm_database.HEADER.size}-byte header of a Palm database"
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
            f"{palm_database.list_end(header):,}, past the end of the file at {database.size:,}"
        )


def data_outside(database):
    start = palm_database.list_end(database.header)
    for piece, offset in palm_database.pieces(database):
        what = piece_name(database, piece)
        if offset < start:
            return (
                f"has {what} at byte {offset:,}, inside its header and list, which end "
                f"at byte {start:,}"
            )
        if offset > database.size:
            return f"has {what} at byte {offset:,}, past the end of the file at {database.size:,}"


def offsets_backwards(database):
    for number in range(1, len(database.entries)):
        earlier, offset = database.entries[number - 1].offset, database.entries[number].offset
        if offset < earlier:
            return (
                f"has {entry_name(database, number)} at byte {offset:,}, before "
                f"{entry_name(database, number - 1)} at byte {earlier:,}: the list's offsets "
                f"go backwards"
            )


def piece_too_large(database):
    for piece, size in palm_database.piece_sizes(database):
        if size > PIECE_LIMIT:
            return (
                f"holds {size:,} bytes in {piece_name(database, piece)}: the handheld keeps at "
                f"most {PIECE_LIMIT:,} bytes in one piece"
            )


# The checks of reading a file as a Palm database, in order.
READING = (
    (Rule.too_short, too_short),
    (Rule.name_unterminated, name_unterminated),
    (Rule.name_empty, name_empty),
    (Rule.name_unshowable, name_unshowable),
    (Rule.list_past_end, list_past_end),
    (Rule.data_outside, data_outside),
    (Rule.offsets_backwards, offsets_backwards),
)


def no_palm_database(data):
    """What the file seems to be instead, or None."""
    seems = seems_to_be(data)
    if seems:
        return (
            f"is no Palm database: {seems}, which Palm Desktop would queue only for the "
            f"handheld to reject at the next HotSync operation"
        )


def database_error(data, database):
    """The rule the file breaks first and its text, or None and None. A file
    that does not read as a Palm database is told as what it seems to be,
    where that can be told."""
    for rule, check in READING:
        problem = check(database)
        if problem:
            other = no_palm_database(data)
            if other:
                return Rule.no_palm_database, other
            return rule, problem
    problem = piece_too_large(database)
    return (Rule.piece_too_large, problem) if problem else (None, None)


def extension_disagrees(path, database):
    resource = bool(database.header.attributes & RESOURCE_DATABASE)
    extensions = EXTENSIONS[resource]
    if not path.lower().endswith(extensions):
        return (
            f"is a {'resource' if resource else 'record'} database, whose file name ends "
            f"in {' or '.join(extensions)}"
        )


def no_backup(path, database):
    if not database.header.attributes & palm_database.BACKUP:
        return (
            "has no backup flag: Palm Desktop keeps no copy of the database, and the user "
            "loses it with the handheld's data"
        )


# The checks of a file that reads as a Palm database without an error.
WARNINGS = ((Rule.extension_disagrees, extension_disagrees), (Rule.no_backup, no_backup))


def same_database_name(database, earlier):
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
        database = palm_database.read(data)
        file = as_read(entry, code_page)
        where = f'line {entry.line}: "{file}"'
        rule, problem = database_error(data, database)
        if problem:
            findings.add(rule, f"{where} {problem}", entry.line, file)
            continue
        for rule, check in WARNINGS:
            problem = check(path, database)
            if problem:
                findings.add(rule, f"{where} {problem}", entry.line, file)
        handheld_file = HandheldFile(entry, path, database)
        earlier = by_name.setdefault(
            case_key(database_name(database.header).decode("ascii")), handheld_file
        )
        if earlier is not handheld_file:
            findings.add(
                Rule.same_database_name,
                f"{where} {same_database_name(database, earlier)}",
                entry.line,
                file,
            )
        handheld_files.append(handheld_file)
    return handheld_files
