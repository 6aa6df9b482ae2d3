#!/usr/bin/python3
"""What the Python tests share: the repository's paths, Palm Desktop's
registry keys, the escapes of the Wine suite's logs and transcripts, a Wine
session's prefix, databases that say what is not so, payloads laid out at
test time with files that cannot be read and entries that are no regular
file, a reader who cannot read them, scripts/package run with code planted
in its process, and the demo payload packed as a vendor packs it. The tests
import it as tests.support, through the PYTHONPATH that CMake gives them.

Run as a program, it packs the demo for the Wine suite:

    support.py FOLDER

scripts/package packs demo/payload unsigned, and signed by a throwaway
certificate authority's key by each route (DEMO_SIGNINGS), and the ZIPs and
the setups are copied into FOLDER and FOLDER/ROUTE, so that the suite's runs
in the two prefixes need not take turns with every other writer of
build/package/.
"""
import contextlib
import os
import pwd
import shlex
import shutil
import socket
import stat
import subprocess
import sys
import tempfile

from tellwick_packager import package_names
from tellwick_packager.findings import escaped, escaped_bytes
from tellwick_packager.palm_database import HEADER, Header, entry_layout, write
from tests.package.throwaway_signer import SIGN_COMMAND, make_signer, make_token

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Where Palm Desktop keeps its directory, read in this order: the program's
# PalmDesktopCoreKey and PalmAppPathKey.
PALM_DESKTOP_CORE_KEY = "HKEY_CURRENT_USER\\Software\\U.S. Robotics\\Pilot Desktop\\Core"
PALM_APP_PATH_KEY = (
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Palm.exe"
)

# A command in a Wine session that takes longer has hung.
COMMAND_LIMIT = 120


# The Wine suite's logs and transcripts write text with the packager's \xNN
# escaping, and a backslash before each of their own escape characters.
def log_escaped(data):
    """Bytes as the stand-in library writes them into its log."""
    return escaped_bytes(data.replace(b"\\", b"\\\\"))


def quoted(text):
    """A text as the driver quotes it."""
    return '"' + escaped(text.replace("\\", "\\\\").replace('"', '\\"')) + '"'


class Wine:
    """The session's Wine prefix, as scripts/in-wine-session left it."""

    def __init__(self):
        self.prefix = os.environ["WINEPREFIX"]
        self.arch = os.environ["WINEARCH"]
        self.environment = {
            name: value
            for name, value in os.environ.items()
            if not name.startswith(("LC_", "LANG"))
        }
        self.environment["LANG"] = "C.UTF-8"

    def restart_server(self):
        """After a hang: ends every process of this prefix, all of them ours."""
        self.run(["wineserver", "-k"], check=False)
        self.run(["wineserver", "-p"])

    def run(self, command, check=True):
        return subprocess.run(
            command,
            env=self.environment,
            check=check,
            timeout=COMMAND_LIMIT,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )

    def language_environment(self, language):
        return dict(self.environment, LANG=language)

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def unix_path(self, path):
        """The file that a path from "C:\\\\" on names inside the prefix."""
        return self.drive_c(*path[3:].split("\\"))

    def windows_path(self, path):
        """The name Wine's programs use for a file inside the prefix's drive C."""
        return "C:\\" + os.path.relpath(path, self.drive_c()).replace("/", "\\")

    def short_path(self, path):
        """The short (8.3) name Wine gives a Windows path."""
        return subprocess.run(
            ["winepath", "-s", path],
            env=self.environment,
            check=True,
            timeout=COMMAND_LIMIT,
            stdout=subprocess.PIPE,
            text=True,
        ).stdout.strip()

    def temporary_folder(self):
        """The user's %TEMP%, named after the Unix user as Wine names it."""
        return self.drive_c("users", pwd.getpwuid(os.getuid()).pw_name, "Temp")

    def import_registry(self, path, keys):
        """Writes keys, each (name, value lines...), to a .reg file and imports it."""
        lines = ["Windows Registry Editor Version 5.00", ""]
        for key, *values in keys:
            lines.append("[" + key + "]")
            lines.extend(values)
            lines.append("")
        with open(path, "w", encoding="utf-16", newline="\r\n") as reg:
            reg.write("\n".join(lines) + "\n")
        self.run(["wine", "regedit", "/S", self.windows_path(path)])


# A small record database that every check takes.
DATA = write(b"Tellwick Test", [b"a record"])  # 96 bytes: its record lies at 88


def rewritten(data, offsets=(), **fields):
    """The database with the header's `fields` written over, and the data
    offsets of its first list entries: a database that says what is not so."""
    rewritten = bytearray(data)
    header = Header._make(HEADER.unpack_from(data))._replace(**fields)
    HEADER.pack_into(rewritten, 0, *header)
    layout, entry = entry_layout(header)
    for number, offset in enumerate(offsets):
        at = HEADER.size + number * layout.size
        layout.pack_into(
            rewritten, at, *entry._make(layout.unpack_from(data, at))._replace(offset=offset)
        )
    return bytes(rewritten)


# What a list whose names are at most 22 bytes long warns of.
LIST_PATH_LIMIT = (
    "warning: the program's folder may be at most 233 bytes long, its trailing "
    "backslash included, unless Windows keeps short (8.3) names there: in a "
    'longer one the program cannot open "{list}"'
)


class Link(str):
    """A payload entry that is a symbolic link to this target."""


class Unreadable(bytes):
    """A payload file of these bytes that its reader may not read."""


# Payload entries that are no regular file: a named pipe, a socket, the
# null device (which only root may make), and a folder: one that its reader
# may use, one it may enter but not list, and one it may not enter either.
PIPE, SOCKET, DEVICE = "pipe", "socket", "device"
FOLDER, UNLISTABLE, LOCKED = "folder", "unlistable", "locked"
# The rights that lock() leaves.
LOCKED_MODES = {UNLISTABLE: 0o111, LOCKED: 0}


def make_entry(path, content):
    """Makes one payload entry; `content` as make_payload takes it."""
    if isinstance(content, Link):
        os.symlink(content, path)
    elif content == PIPE:
        os.mkfifo(path)
    elif content == SOCKET:
        with socket.socket(socket.AF_UNIX) as bound:
            bound.bind(path)
    elif content == DEVICE:
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    elif content in (FOLDER, UNLISTABLE, LOCKED):
        os.makedirs(path, exist_ok=True)
    else:
        with open(path, "wb") as file:
            file.write(content)


def make_payload(folder, list_name, list_bytes, files):
    """Lays out a payload in folder/payload, which every user may enter: the
    list (unless None) and {path: bytes, Unreadable, Link, PIPE, SOCKET,
    DEVICE, FOLDER, UNLISTABLE or LOCKED}, "/" between folders; "." is the
    payload, and "../" reaches beside it. What its reader may not read is
    locked last, once what lies below it is made."""
    os.chmod(folder, 0o755)
    payload = os.path.join(folder, "payload")
    os.makedirs(payload)
    if list_bytes is not None:
        files = {list_name: list_bytes, **files}
    for name, content in files.items():
        path = os.path.normpath(os.path.join(payload, name))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        make_entry(path, content)
    lock(
        (os.path.normpath(os.path.join(payload, name)), content) for name, content in files.items()
    )
    return payload


def lock(made):
    """Takes the rights away from each (path, content) made whose content is
    Unreadable, UNLISTABLE or LOCKED."""
    for path, content in made:
        if isinstance(content, Unreadable):
            os.chmod(path, 0)
        elif isinstance(content, str) and content in LOCKED_MODES:
            os.chmod(path, LOCKED_MODES[content])


@contextlib.contextmanager
def as_reader():
    """As nobody where the test runs as root, who would read anything; ruid
    and euid alike, so that the list tool's leak checker may trace itself;
    back to root after."""
    if os.geteuid() != 0:
        yield
        return
    nobody = pwd.getpwnam("nobody")
    os.setresgid(nobody.pw_gid, nobody.pw_gid, 0)
    os.setresuid(nobody.pw_uid, nobody.pw_uid, 0)
    try:
        yield
    finally:
        os.setresuid(0, 0, 0)
        os.setresgid(0, 0, 0)


def run_package(arguments, plant=None, **options):
    """Runs scripts/package from the repository, as a vendor does, with the
    options of subprocess.run; or with `plant`, Python code that runs first
    in the packager's process, its Python package run as the script runs it."""
    command = [os.path.join(REPOSITORY, "scripts", "package")]
    if plant:
        run = "import runpy\nrunpy.run_module('tellwick_packager', run_name='__main__')"
        command = [sys.executable, "-B", "-c", f"{plant}\n{run}"]
    return subprocess.run([*command, *arguments], cwd=REPOSITORY, text=True, **options)


def package(*arguments, plant=None):
    """Runs scripts/package; its exit status and the lines it printed on
    both outputs, in order."""
    result = run_package(arguments, plant, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return result.returncode, result.stdout.splitlines()


def package_apart(*arguments, plant=None):
    """Runs scripts/package as package() does; its exit status, standard
    output and the lines of standard error."""
    result = run_package(arguments, plant, capture_output=True)
    return result.returncode, result.stdout, result.stderr.splitlines()


def package_path(*names):
    """A path in build/package/, where scripts/package writes its packages."""
    return os.path.join(REPOSITORY, "build", "package", *names)


def leave_stale_packages():
    """Packages of an earlier run, which a run that writes none must remove."""
    os.makedirs(package_path(), exist_ok=True)
    for name in (package_names.ZIP_NAME, package_names.SETUP_NAME):
        with open(package_path(name), "wb") as stale:
            stale.write(b"from an earlier run")


def pack_demo(options, folder):
    """Packs demo/payload with scripts/package and the options, and copies
    the packages into the folder."""
    status, lines = package(*options, "demo/payload")
    if status != 0:
        sys.exit("scripts/package demo/payload failed:\n" + "\n".join(lines))
    os.makedirs(folder, exist_ok=True)
    for name in (package_names.ZIP_NAME, package_names.SETUP_NAME):
        shutil.copy(package_path(name), folder)


# The routes the demo's packages are signed by for the Wine suite: the key
# in a PKCS#12 file, in a token, and a vendor's signing command.
DEMO_SIGNINGS = ("pfx", "token", "command")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: support.py FOLDER")
    pack_demo([], sys.argv[1])
    with tempfile.TemporaryDirectory() as signing:
        signer = make_signer(signing)
        token = make_token(signing)
        os.environ.update(SOFTHSM2_CONF=token.environment["SOFTHSM2_CONF"])
        routes = {
            "pfx": ["--sign", signer.pfx, "--password-file", signer.password],
            "token": ["--sign", token.uri, "--password-file", token.pin],
            "command": [
                "--sign-command",
                shlex.join([SIGN_COMMAND, signer.pfx, signer.password, "sha256"]),
            ],
        }
        for route in DEMO_SIGNINGS:
            pack_demo(routes[route] + ["--ca-file", signer.ca], os.path.join(sys.argv[1], route))


if __name__ == "__main__":
    main()
