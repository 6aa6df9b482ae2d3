"""The Palm database file, the form of every file the handheld takes: a
78-byte header that ends with its list's count, the list's entries (records,
or resources for a resource database), then the data they point into, all
big-endian. The one home of its layout: the packager reads handheld files
and measures their pieces with it, and the demo and the tests write them."""
import bisect
import datetime
import struct
from collections import namedtuple

HEADER = struct.Struct(">32sHHIIIIII4s4sIIH")
Header = namedtuple(
    "Header",
    "name attributes version created modified backed_up "
    "modification_number app_info sort_info type creator "
    "unique_id_seed next_list count",
)
RECORD_ENTRY = struct.Struct(">IB3s")
RecordEntry = namedtuple("RecordEntry", "offset attributes unique_id")
RESOURCE_ENTRY = struct.Struct(">4sHI")
ResourceEntry = namedtuple("ResourceEntry", "type id offset")

# Header attributes.
RESOURCE_DATABASE = 0x0001  # such as an application
BACKUP = 0x0008  # Palm Desktop keeps a copy at each HotSync operation

# Palm OS keeps each record, resource and info block in one memory chunk,
# and its memory manager makes none larger.
PIECE_LIMIT = 65505

# A handheld file as read: its size, its header (None when the file is too
# short for one), and the list's entries that the file holds.
Database = namedtuple("Database", "size header entries")

# What the databases we write are and who made them: the creator code is
# ours, so that no application on the handheld takes them for its own.
DATA_TYPE = b"DATA"
CREATOR = b"QTdm"
# Seconds from the Palm OS epoch, 1904-01-01, to a fixed date, so that every
# run writes the same bytes.
WRITTEN_AT = int((datetime.datetime(2024, 1, 1) - datetime.datetime(1904, 1, 1)).total_seconds())
LIST_GAP = b"\0\0"  # the customary two bytes between the list and the data


def entry_layout(header):
    """The struct and the tuple of the header's list entries."""
    if header.attributes & RESOURCE_DATABASE:
        return RESOURCE_ENTRY, ResourceEntry
    return RECORD_ENTRY, RecordEntry


def list_end(header):
    return HEADER.size + entry_layout(header)[0].size * header.count


def read(data):
    """The file's bytes read as a Palm database, as far as they reach."""
    if len(data) < HEADER.size:
        return Database(len(data), None, [])
    header = Header._make(HEADER.unpack_from(data))
    layout, entry = entry_layout(header)
    held = min(header.count, (len(data) - HEADER.size) // layout.size)
    entries = [
        entry._make(layout.unpack_from(data, HEADER.size + number * layout.size))
        for number in range(held)
    ]
    return Database(len(data), header, entries)


def pieces(database):
    """(piece, data offset) of the info blocks that the header points to,
    each piece named by its header field ("app_info", "sort_info"), and of
    the list's entries, each piece its entry's number."""
    header = database.header
    blocks = [
        (field, getattr(header, field))
        for field in ("app_info", "sort_info")
        if getattr(header, field)
    ]
    return blocks + [(number, entry.offset) for number, entry in enumerate(database.entries)]


def piece_sizes(database):
    """(piece, size) of every piece: up to the next piece's data, or to the file's end."""
    starts = sorted({offset for _, offset in pieces(database)} | {database.size})
    return [
        (piece, starts[min(bisect.bisect_right(starts, offset), len(starts) - 1)] - offset)
        for piece, offset in pieces(database)
    ]


def database_name(header):
    """The database's name: the bytes of its field before the first zero."""
    return header.name.split(b"\0")[0]


def write(
    name,
    records=(),
    resources=(),
    attributes=BACKUP,
    database_type=DATA_TYPE,
    creator=CREATOR,
    app_info=b"",
):
    """A record database with `records` (bytes each) under the database `name`
    (bytes), or with `resources` ((type, ID, bytes) each) a resource database;
    with `app_info`, an application info block before them."""
    if resources:
        attributes |= RESOURCE_DATABASE
        entry_size, count = RESOURCE_ENTRY.size, len(resources)
    else:
        entry_size, count = RECORD_ENTRY.size, len(records)
    app_info_offset = HEADER.size + entry_size * count + len(LIST_GAP)
    data_offset = app_info_offset + len(app_info)
    entries = b""
    for unique_id, record in enumerate(records, start=1):
        entries += RECORD_ENTRY.pack(data_offset, 0, unique_id.to_bytes(3, "big"))
        data_offset += len(record)
    for resource_type, resource_id, resource in resources:
        entries += RESOURCE_ENTRY.pack(resource_type, resource_id, data_offset)
        data_offset += len(resource)
    header = Header(
        name=name,  # struct pads it with zeros to 32 bytes
        attributes=attributes,
        version=1,
        created=WRITTEN_AT,
        modified=WRITTEN_AT,
        backed_up=0,  # never
        modification_number=0,
        app_info=app_info_offset if app_info else 0,
        sort_info=0,
        type=database_type,
        creator=creator,
        unique_id_seed=len(records) + 1,  # the next record's
        next_list=0,
        count=count,
    )
    return (
        HEADER.pack(*header)
        + entries
        + LIST_GAP
        + app_info
        + b"".join(records)
        + b"".join(resource for _, _, resource in resources)
    )
