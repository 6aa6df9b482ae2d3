"""A throwaway certificate authority, made with openssl at test time, and
what signs with it for scripts/package: a code-signing certificate in a
PKCS#12 file and in PEM, the same key and certificate in a SoftHSM2 token,
and a time-stamping authority on 127.0.0.1."""
import http.server
import os
import subprocess
import tempfile
import threading
import time
from collections import namedtuple

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The authority's certificate; the signer's PKCS#12 file and its password
# file; the signer's certificate alone, and followed by the authority's.
Signer = namedtuple("Signer", "ca pfx password certificate chain")
# Not ASCII, as many a vendor's name is not.
SIGNER_NAME = "/O=Tellwick Łódź/CN=Tellwick Test Signer"
# A token's URI for the signing key, its PIN's file, and the environment in
# which SoftHSM2 finds the token.
Token = namedtuple("Token", "uri pin environment")
SOFTHSM2_MODULE = "/usr/lib/softhsm/libsofthsm2.so"
# A vendor's signing command, which signs the file whose path comes last in
# place: sign_command.sh PFX PASSWORD_FILE DIGEST FILE
SIGN_COMMAND = os.path.join(REPOSITORY, "tests", "package", "sign_command.sh")


def openssl(folder, *arguments):
    subprocess.run(["openssl", *arguments], cwd=folder, check=True, capture_output=True)


def write(path, text):
    with open(path, "w") as file:
        file.write(text)


def issue(folder, name, subject, extended_key_usage):
    """A key and a certificate for it that the authority signed, valid for
    two days: NAME.key and NAME.pem in the folder."""
    write(
        os.path.join(folder, name + ".cnf"),
        "basicConstraints = critical, CA:FALSE\n"
        "keyUsage = critical, digitalSignature\n"
        f"extendedKeyUsage = {extended_key_usage}\n",
    )
    openssl(
        folder,
        *("req", "-newkey", "rsa:2048", "-nodes", "-utf8", "-subj", subject),
        *("-keyout", name + ".key", "-out", name + ".csr"),
    )
    openssl(
        folder,
        *("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key"),
        *("-CAcreateserial", "-days", "2", "-extfile", name + ".cnf", "-out", name + ".pem"),
    )


def make_signer(folder):
    """Writes the authority and the signer into the folder."""
    write(os.path.join(folder, "password"), "a throwaway password\n")
    openssl(
        folder,
        *("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2"),
        *("-subj", "/CN=Tellwick Test CA", "-keyout", "ca.key", "-out", "ca.pem"),
    )
    issue(folder, "signer", SIGNER_NAME, "codeSigning")
    openssl(
        folder,
        *("pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.pem"),
        *("-certfile", "ca.pem", "-passout", "file:password", "-out", "signer.pfx"),
    )
    with open(os.path.join(folder, "chain.pem"), "w") as chain:
        for name in ("signer.pem", "ca.pem"):
            with open(os.path.join(folder, name)) as certificate:
                chain.write(certificate.read())
    return Signer(
        *(
            os.path.join(folder, name)
            for name in ("ca.pem", "signer.pfx", "password", "signer.pem", "chain.pem")
        )
    )


def make_token(folder):
    """A SoftHSM2 token named Tellwick in the folder, where make_signer
    wrote the signer, holding the signer's key and certificate, both named
    codesign."""
    pin = "a throwaway PIN 4711"
    write(os.path.join(folder, "pin"), pin + "\n")
    os.makedirs(os.path.join(folder, "tokens"))
    write(
        os.path.join(folder, "softhsm2.conf"),
        f"directories.tokendir = {os.path.join(folder, 'tokens')}\n"
        "objectstore.backend = file\n"
        "log.level = ERROR\n",
    )
    environment = dict(os.environ, SOFTHSM2_CONF=os.path.join(folder, "softhsm2.conf"))
    openssl(folder, "pkcs8", "-topk8", "-nocrypt", "-in", "signer.key", "-out", "signer.p8")
    object_names = ("--label", "codesign", "--id", "01")
    for command in (
        ["softhsm2-util", "--init-token", "--free", "--label", "Tellwick"]
        + ["--so-pin", "a throwaway SO PIN", "--pin", pin],
        ["softhsm2-util", "--import", "signer.p8", "--token", "Tellwick", "--pin", pin]
        + list(object_names),
        # SoftHSM2's own tool takes no certificate; p11tool reads the PIN
        # from GNUTLS_PIN.
        ["p11tool", "--provider", SOFTHSM2_MODULE, "--login", "--write"]
        + ["--load-certificate", "signer.pem", *object_names, "pkcs11:token=Tellwick"],
    ):
        subprocess.run(
            command,
            cwd=folder,
            env=dict(environment, GNUTLS_PIN=pin),
            check=True,
            capture_output=True,
        )
    return Token("pkcs11:token=Tellwick;object=codesign", os.path.join(folder, "pin"), environment)


class TimeStampAuthority:
    """An RFC 3161 time-stamping authority at `url` on 127.0.0.1, whose
    certificate the throwaway authority signed, for the `with` block and at
    most LIFETIME seconds: `openssl ts -reply` answers each query. (Debian
    12's osslsigncode, 2.5, cannot act as one itself.)"""

    LIFETIME = 300
    NAME = "/CN=Tellwick Test Time Stamps"

    def __init__(self, folder):
        """The folder is where make_signer wrote the authority."""
        issue(folder, "tsa", self.NAME, "critical, timeStamping")
        write(os.path.join(folder, "tsa serial"), "01\n")
        write(
            os.path.join(folder, "ts.cnf"),
            "[tsa]\n"
            "default_tsa = throwaway\n"
            "[throwaway]\n"
            "serial = tsa serial\n"
            "signer_digest = sha256\n"
            "default_policy = 1.3.6.1.4.1.0.1\n"
            "digests = sha256, sha384, sha512\n"
            "ess_cert_id_alg = sha256\n",
        )

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                with tempfile.TemporaryDirectory() as work:
                    query, reply = os.path.join(work, "query"), os.path.join(work, "reply")
                    with open(query, "wb") as file:
                        file.write(self.rfile.read(int(self.headers["Content-Length"])))
                    answered = subprocess.run(
                        [
                            *("openssl", "ts", "-reply", "-config", "ts.cnf"),
                            *("-queryfile", query, "-signer", "tsa.pem", "-inkey", "tsa.key"),
                            *("-chain", "ca.pem", "-out", reply),
                        ],
                        cwd=folder,
                        capture_output=True,
                        timeout=30,
                    )
                    if answered.returncode != 0:
                        self.send_error(500)
                        return
                    with open(reply, "rb") as file:
                        data = file.read()
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *arguments):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.server.timeout = 0.1
        self.url = f"http://127.0.0.1:{self.server.server_port}/"
        self.stopped = threading.Event()
        self.thread = threading.Thread(target=self.serve)

    def serve(self):
        ending = time.monotonic() + self.LIFETIME
        while not self.stopped.is_set() and time.monotonic() < ending:
            self.server.handle_request()

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exception):
        self.stopped.set()
        self.thread.join()
        self.server.server_close()
