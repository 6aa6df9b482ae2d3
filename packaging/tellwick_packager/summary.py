"""What each file the list names puts on the handheld, as the command tells
it after the checks: a summary of each, as text for people and as data for
the JSON report, and what they need together."""
from tellwick_packager.findings import escaped, escaped_bytes
from tellwick_packager.palm_database import RESOURCE_DATABASE, database_name


def kind(header):
    if not header.attributes & RESOURCE_DATABASE:
        return "record database"
    return {b"appl": "application", b"pqa ": "web clipping application"}.get(
        header.type, "resource database"
    )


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
