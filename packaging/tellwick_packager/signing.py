"""Authenticode signing of the program and the setup, by the route the
vendor's key takes: a PKCS#12 file, a key in a token or a cloud key service
that a PKCS#11 URI names, or the vendor's own signing command. Whichever
route signed a file, its signature is checked before any package is
written. The password or PIN is read by osslsigncode from its file, so that
it is on no command line."""
import datetime
import os
import re
import shutil
import subprocess
import sysconfig
from collections import namedtuple

from tellwick_packager.findings import Failure
from tellwick_packager.rules import Rule
from tellwick_packager.tools import run

PKCS11_SCHEME = "pkcs11:"
# p11-kit's proxy reaches every module registered on the system, and so
# every token and cloud key service whose module is.
PKCS11_PROXY = os.path.join("/usr/lib", sysconfig.get_config_var("MULTIARCH"), "p11-kit-proxy.so")
DIGEST = "sha256"

# Who signed a file, and when its time stamp says it was signed (ISO 8601,
# UTC), or None.
Signature = namedtuple("Signature", "signer timestamp")


def is_pkcs11_uri(key):
    return key.lower().startswith(PKCS11_SCHEME)


def osslsigncode(key_options, secret_file):
    """A route on which osslsigncode signs with the key that the options
    name, reading its password or PIN from the file."""

    def sign(source, target):
        run(
            ["osslsigncode", "sign", *key_options, "-readpass", secret_file, "-h", DIGEST]
            + ["-in", source, "-out", target],
            Rule.signing,
            f"signing {os.path.basename(target)}",
        )

    return sign


def pkcs12(path, password_file):
    """The route of a key kept in a PKCS#12 file."""
    return osslsigncode(["-pkcs12", path], password_file)


def pkcs11(uri, pin_file, certificate, module):
    """The route of a key in a token or a cloud key service. The certificate
    is the token's object that the same URI names, unless a PEM file brings
    it with its chain; the module is p11-kit's proxy unless one is named.
    osslsigncode reaches the module through OpenSSL's pkcs11 engine."""
    certificate_options = ["-certs", certificate] if certificate else ["-pkcs11cert", uri]
    return osslsigncode(
        ["-pkcs11module", module or PKCS11_PROXY, "-key", uri, *certificate_options], pin_file
    )


def command(words):
    """The route of the vendor's own signing command, which signs the file
    whose path it is given last, in place."""

    def sign(source, target):
        shutil.copyfile(source, target)
        run(words + [target], Rule.signing, f"the signing command on {os.path.basename(target)}")

    return sign


class Signer:
    """Signs a file by one route, time-stamps it where asked, and checks the
    signature: valid up to the roots (the system's unless a PEM file of
    them is given), a SHA-256 digest, its signer, and where asked a valid
    time stamp."""

    def __init__(self, route, timestamp, roots):
        self.route = route
        self.timestamp = timestamp
        self.roots = roots

    def sign(self, source, target):
        """Signs the source into the target; returns the target's Signature."""
        name = os.path.basename(target)
        self.route(source, target)
        if self.timestamp:
            # osslsigncode time-stamps a signature however it was made, so
            # the vendor's command gets the same time stamp as the other routes.
            stamped = target + ".stamped"
            run(
                ["osslsigncode", "add", "-ts", self.timestamp, "-h", DIGEST]
                + ["-in", target, "-out", stamped],
                Rule.signing,
                f"time-stamping {name}",
            )
            os.replace(stamped, target)
        signature = verify(target, self.roots)
        if self.timestamp and not signature.timestamp:
            raise Failure(Rule.signing, f"{name} carries no valid time stamp")
        return signature


def verify(path, roots):
    """The file's primary signature, verified by osslsigncode; a Failure
    under the rule signing unless it is valid and made with SHA-256."""
    name = os.path.basename(path)
    command = ["osslsigncode", "verify", "-in", path]
    if roots:
        command += ["-CAfile", roots, "-TSA-CAfile", roots]
    result = subprocess.run(
        command,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        encoding="utf-8",
        errors="backslashreplace",
    )
    said = result.stdout
    if re.search(r"^No signature found$", said, re.MULTILINE):
        raise Failure(Rule.signing, f"{name} carries no signature")
    if result.returncode != 0:
        raise Failure(Rule.signing, f"the signature of {name} does not verify:\n{said.rstrip()}")
    primary = said.split("(Nested Signature)")[0]
    digests = set(re.findall(r"^\s*Message digest algorithm\s*: *(\S+)", primary, re.MULTILINE))
    if digests != {"SHA256"}:
        raise Failure(
            Rule.signing,
            f"{name} is signed with {', '.join(sorted(digests)) or 'no digest'}, not SHA-256",
        )
    signer = re.search(
        r"^Signer's certificate:\n(?:.*\n)*?\s*Subject: (.*)$", primary, re.MULTILINE
    )
    if not signer:
        raise Failure(Rule.signing, f"osslsigncode names no signer of {name}:\n{said.rstrip()}")
    return Signature(readable(signer[1]), timestamp(primary))


def readable(name):
    """A name as osslsigncode prints it, which writes each byte past ASCII
    as \\xHH: UTF-8 names read as themselves."""
    data = re.sub(rb"\\x([0-9A-Fa-f]{2})", lambda byte: bytes([int(byte[1], 16)]), name.encode())
    return data.decode("utf-8", errors="backslashreplace")


# Where osslsigncode tells a time stamp's time: 2.5, then 2.6 and later.
TIMESTAMP_TIME = re.compile(
    r"^\s*(?:The signature is timestamped|Timestamp time): "
    r"(\w{3}) +(\d+) (\d\d:\d\d:\d\d)(?:\.\d+)? (\d{4}) GMT$",
    re.MULTILINE,
)


def timestamp(said):
    """The time of a time stamp that osslsigncode verified, in ISO 8601."""
    time = TIMESTAMP_TIME.search(said)
    if not time or not re.search(
        r"^Timestamp Server Signature verification: ok$", said, re.MULTILINE
    ):
        return None
    month, day, clock, year = time.groups()
    when = datetime.datetime.strptime(f"{year} {month} {day} {clock}", "%Y %b %d %H:%M:%S")
    return when.strftime("%Y-%m-%dT%H:%M:%SZ")
