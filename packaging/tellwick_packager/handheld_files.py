"""The rules every file the list names is read by, as the handheld takes it:
as a Palm database. A vendor ships record databases (.pdb) and resource
databases (.prc, such as applications, and .pqa, a web clipping
application); anything else Palm Desktop would queue only for the handheld
to reject it at the next HotSync operation, long after the program has
reported success. And what each file puts on the handheld."""
import bisect
import os
import re
from collections import namedtuple

from tellwick_packager import palm_database
from tellwick_packager.findings import case_key, escaped, escaped_bytes, shown, shown_bytes
from tellwick_packager.install_list import as_read
from tellwick_packager.palm_database import RESOURCE_DATABASE, ResourceEntry, database_name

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

# A file the list names, with what was read of it.
HandheldFile = namedtuple("HandheldFile", "entry path database")


def entry_name(database, number):
    """How the findings name the list's entry."""
    entry = database.entries[number]
    if isinstance(entry, ResourceEntry):
        return f"resource {shown_bytes(entry.type)} {entry.id}"
    return f"record {number + 1} of {database.header.count}"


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
    return blocks + [
        (entry_name(database, number), entry.offset)
        for number, entry in enumerate(database.entries)
    ]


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


# The rules a handheld file is read by, each named as its findings' rule and
# each the text of its finding or None. A file's reading stops at its first
# error, so each rule may take the ones before it as kept.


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
    for what, offset in pieces(database):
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
    """The rule the file breaks first and its text, or None and None. A file
    that does not read as a Palm database is told as what it seems to be,
    where that can be told."""
    for rule in READING_RULES:
        problem = rule(database)
        if problem:
            other = no_palm_database(data)
            if other:
                return "no_palm_database", other
            return rule.__name__, problem
    problem = piece_too_large(database)
    return ("piece_too_large", problem) if problem else (None, None)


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
            findings.error(rule, f"{where} {problem}", entry.line, file)
            continue
        for rule in (extension_disagrees, no_backup):
            problem = rule(path, database)
            if problem:
                findings.warning(rule.__name__, f"{where} {problem}", entry.line, file)
        handheld_file = HandheldFile(entry, path, database)
        earlier = by_name.setdefault(
            case_key(database_name(database.header).decode("ascii")), handheld_file
        )
        if earlier is not handheld_file:
            findings.error(
                "same_database_name",
                f"{where} {same_database_name(database, earlier)}",
                entry.line,
                file,
            )
        handheld_files.append(handheld_file)
    return handheld_files


def summary(handheld_file):
    """What the file puts on the handheld."""
    entry, path, database = handheld_file
    header = database.header
    return {
        "line": entry.line,
        "file": escaped(path),
        "name": escaped_bytes(database_name(header)),
        "kind": kind(header),
        "type": escaped_bytes(header.type),
        "creator": escaped_bytes(header.creator),
        "count": header.count,
        "bytes": database.size,
    }


def summary_lines(summaries):
    """The summaries as the command prints them, then what they need together."""
    lines = []
    for database in summaries:
        entries = "record" if database["kind"] == "record database" else "resource"
        lines.append(
            f'line {database["line"]}: "{database["file"]}": "{database["name"]}", '
            f'{database["kind"]}, type "{database["type"]}", creator "{database["creator"]}", '
            f'{database["count"]} {entries}{"" if database["count"] == 1 else "s"}, '
            f'{database["bytes"]:,} bytes'
        )
    lines.append(
        f"the handheld needs about {total_bytes(summaries):,} bytes for the {len(summaries)} "
        f"database{'s' if len(summaries) > 1 else ''}"
    )
    return lines


def total_bytes(summaries):
    """About what the handheld needs for the databases: it keeps the same
    header, list and data, with a few bytes of its own for each piece."""
    return sum(database["bytes"] for database in summaries)
