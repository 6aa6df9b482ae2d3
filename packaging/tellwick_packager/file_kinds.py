"""What a file that does not read as a Palm database seems to be, told by
its first bytes, so that a vendor who named a read-me, a picture or an
archive in the list learns which file it was."""
import re

# The first bytes of the kinds of file a vendor may ship by mistake.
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


def seems_to_be(data):
    """What the file seems to be, as "it is ..." or "it seems to be ...", or
    None where its first bytes do not tell."""
    if not data:
        return "it is empty"
    if not NOT_IN_TEXT.search(data):
        return "it seems to be text"
    return next(
        (f"it seems to be {other}" for start, other in OTHER_KINDS if data.startswith(start)),
        None,
    )
