"""Payloads laid out at test time."""
import os


class Link(str):
    """A payload entry that is a symbolic link to this target."""


def make_payload(folder, list_name, list_bytes, files):
    """Lays out a payload in folder/payload: the list (unless None) and
    {path: bytes or Link}, "/" between folders; "../" reaches beside it."""
    payload = os.path.join(folder, "payload")
    os.makedirs(payload)
    if list_bytes is not None:
        files = {list_name: list_bytes, **files}
    for name, content in files.items():
        path = os.path.normpath(os.path.join(payload, name))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(content, Link):
            os.symlink(content, path)
        else:
            with open(path, "wb") as file:
                file.write(content)
    return payload
