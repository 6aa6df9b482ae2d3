#!/usr/bin/python3
"""Signs the demo payload's packages with scripts/package by every route a
vendor's key takes: a PKCS#12 file, a key in a SoftHSM2 token named by its
pkcs11: URI, and a signing command; time-stamps them at a throwaway
authority on 127.0.0.1; and shows that a signing that fails, or leaves a
file unsigned or signed with SHA-1, writes no package. The password and the
PIN are never on a command line nor in the output.

Usage: test_signing.py [unittest options, such as a test class]

Every run rewrites build/package/, so these tests must not run beside other
runs of scripts/package.
"""
import datetime
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

from tests.package.throwaway_signer import (
    SIGN_COMMAND,
    SIGNER_NAME,
    SOFTHSM2_MODULE,
    TimeStampAuthority,
    make_signer,
    make_token,
)
from tests.support import REPOSITORY, leave_stale_packages, package, package_apart, package_path

ZIP = "TellwickPalmInstall.zip"
SETUP = "TellwickPalmSetup.exe"
PROGRAM = "TellwickPalmInstall.exe"

# Set up once for the module: the authority, the signer and the token, in
# a folder of their own.
folder = signer = token = secrets = argv_log = None


def setUpModule():
    global folder, signer, token, secrets, argv_log
    folder = tempfile.mkdtemp()
    signer = make_signer(folder)
    token = make_token(folder)
    secrets = [read(signer.password).strip(), read(token.pin).strip()]
    # Every osslsigncode the run starts goes through a stand-in that logs
    # its command line, as ps shows it to every user, before it runs the
    # real one.
    argv_log = os.path.join(folder, "osslsigncode command lines")
    os.mkdir(os.path.join(folder, "bin"))
    stand_in = os.path.join(folder, "bin", "osslsigncode")
    with open(stand_in, "w") as script:
        script.write(
            "#!/usr/bin/env bash\n"
            f"printf '%s\\n' \"$*\" >>{shlex.quote(argv_log)}\n"
            f'exec {shlex.quote(shutil.which("osslsigncode"))} "$@"\n'
        )
    os.chmod(stand_in, 0o755)
    os.environ.update(
        SOFTHSM2_CONF=token.environment["SOFTHSM2_CONF"],
        PATH=os.path.join(folder, "bin") + os.pathsep + os.environ["PATH"],
    )


def tearDownModule():
    shutil.rmtree(folder)


def read(path):
    with open(path) as file:
        return file.read()


def path(name):
    return os.path.join(folder, name)


def routes():
    """Each route's options, and the certificates its signature carries."""
    signer_and_ca = [signer.certificate, signer.ca]
    return [
        (
            "a PKCS#12 file",
            ["--sign", signer.pfx, "--password-file", signer.password],
            signer_and_ca,
        ),
        (
            "a token, with its certificate",
            ["--sign", token.uri, "--password-file", token.pin],
            [signer.certificate],
        ),
        (
            "a token, with --certificate",
            ["--sign", token.uri, "--password-file", token.pin, "--certificate", signer.chain],
            signer_and_ca,
        ),
        (
            "a token, through its own module",
            ["--sign", token.uri, "--password-file", token.pin, "--pkcs11-module", SOFTHSM2_MODULE],
            [signer.certificate],
        ),
        ("a signing command", ["--sign-command", sign_command("sha256")], signer_and_ca),
    ]


def sign_command(digest):
    return shlex.join([SIGN_COMMAND, signer.pfx, signer.password, digest])


def run_osslsigncode(*arguments):
    result = subprocess.run(
        ["osslsigncode", *arguments], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True
    )
    return result.returncode, result.stdout


def program_from_zip():
    """The program as the ZIP holds it, written beside the authority."""
    program = path(PROGRAM)
    with zipfile.ZipFile(package_path(ZIP)) as archive, open(program, "wb") as file:
        file.write(archive.read("TellwickPalmInstall/" + PROGRAM))
    return program


def openssl(*arguments):
    return subprocess.run(
        ["openssl", *arguments], check=True, capture_output=True, text=True
    ).stdout.splitlines()


def carried_certificates(signed):
    """The subjects of the certificates that the file's signature carries,
    as openssl prints them."""
    signature = path("signature.pem")
    status, said = run_osslsigncode("extract-signature", "-pem", "-in", signed, "-out", signature)
    if status != 0:
        raise AssertionError(said)
    printed = openssl("pkcs7", "-in", signature, "-print_certs", "-noout")
    os.remove(signature)
    return sorted(line for line in printed if line.startswith("subject="))


def subjects(certificates):
    return sorted(
        openssl("x509", "-in", certificate, "-noout", "-subject")[0] for certificate in certificates
    )


class Routes(unittest.TestCase):
    def test_each_route_signs_both_packages_verifiably_and_keeps_its_secret(self):
        for title, options, carried in routes():
            with self.subTest(title):
                if os.path.exists(argv_log):
                    os.remove(argv_log)
                status, output, errors = package_apart(
                    "--json", *options, "--ca-file", signer.ca, "demo/payload"
                )
                command_lines = read(argv_log).splitlines()
                self.assertEqual(status, 0, "\n".join(errors))
                self.assertEqual(
                    [
                        (entry["file"], entry["signer"], entry["timestamp"])
                        for entry in json.loads(output)["packages"]
                    ],
                    [(package_path(name), SIGNER_NAME, None) for name in (ZIP, SETUP)],
                )
                program = program_from_zip()
                for signed in (program, package_path(SETUP)):
                    status, said = run_osslsigncode("verify", "-CAfile", signer.ca, "-in", signed)
                    self.assertEqual(status, 0, said)
                    self.assertEqual(carried_certificates(signed), subjects(carried), signed)
                check = subprocess.run(
                    [sys.executable, os.path.join(REPOSITORY, "tests", "pe", "check_executable.py")]
                    + [program],
                    capture_output=True,
                    text=True,
                )
                self.assertEqual(check.returncode, 0, check.stderr)
                self.assertEqual(
                    [line.split()[0] for line in command_lines], ["sign", "verify"] * 2
                )
                told = "\n".join([output, *errors, *command_lines])
                for secret in secrets:
                    self.assertNotIn(secret, told)


class TimeStamps(unittest.TestCase):
    def test_each_kind_of_route_time_stamps_at_the_authority(self):
        # osslsigncode's own signing, and the vendor's command.
        chosen = [
            route
            for route in routes()
            if route[0] in ("a token, with its certificate", "a signing command")
        ]
        with TimeStampAuthority(folder) as authority:
            for title, options, _ in chosen:
                with self.subTest(title):
                    began = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
                    status, output, errors = package_apart(
                        "--json",
                        *options,
                        "--timestamp",
                        authority.url,
                        "--ca-file",
                        signer.ca,
                        "demo/payload",
                    )
                    ended = datetime.datetime.now(datetime.timezone.utc)
                    self.assertEqual(status, 0, "\n".join(errors))
                    for entry in json.loads(output)["packages"]:
                        stamped = datetime.datetime.fromisoformat(
                            entry["timestamp"].replace("Z", "+00:00")
                        )
                        self.assertTrue(began <= stamped <= ended, entry)
                    for signed in (program_from_zip(), package_path(SETUP)):
                        status, said = run_osslsigncode(
                            "verify", "-CAfile", signer.ca, "-TSA-CAfile", signer.ca, "-in", signed
                        )
                        self.assertEqual(status, 0, said)
                        self.assertIn("Timestamp Server Signature verification: ok", said)


class Failures(unittest.TestCase):
    def test_a_signing_that_fails_or_leaves_a_bad_signature_writes_no_package(self):
        wrong_password = path("wrong password")
        with open(wrong_password, "w") as file:
            file.write("another password\n")
        # Signs the program but leaves the setup as it is.
        program_only = shlex.join(
            [
                "bash",
                "-c",
                f'[[ $0 == *{SETUP} ]] || exec {sign_command("sha256")} "$0"',
            ]
        )
        roots = ["--ca-file", signer.ca]
        for title, options, message, said in [
            (
                "a wrong PIN",
                ["--sign", token.uri, "--password-file", wrong_password, *roots],
                f"error: signing {PROGRAM} failed:",
                "PIN incorrect",
            ),
            (
                "a key the token lacks",
                ["--sign", "pkcs11:token=Tellwick;object=other", "--password-file", token.pin]
                + roots,
                f"error: signing {PROGRAM} failed:",
                "object not found",
            ),
            (
                "a wrong password",
                ["--sign", signer.pfx, "--password-file", wrong_password, *roots],
                f"error: signing {PROGRAM} failed:",
                "",
            ),
            (
                "a command that fails",
                ["--sign-command", "sh -c 'echo refused; exit 3'", *roots],
                f"error: the signing command on {PROGRAM} failed:",
                "refused",
            ),
            (
                "a command that cannot start",
                ["--sign-command", "/nonexistent/sign --quietly", *roots],
                f"error: the signing command on {PROGRAM} failed: /nonexistent/sign: "
                "No such file or directory",
                "",
            ),
            (
                "a command that signs nothing",
                ["--sign-command", "true", *roots],
                f"error: {PROGRAM} carries no signature",
                "",
            ),
            (
                "a command that signs the program only",
                ["--sign-command", program_only, *roots],
                f"error: {SETUP} carries no signature",
                "",
            ),
            (
                "a command that signs with SHA-1",
                ["--sign-command", sign_command("sha1"), *roots],
                f"error: {PROGRAM} is signed with SHA1, not SHA-256",
                "",
            ),
            (
                "a signer whose root is not among the roots",
                ["--sign", token.uri, "--password-file", token.pin],
                f"error: the signature of {PROGRAM} does not verify:",
                "",
            ),
            (
                "an unreachable time-stamping server",
                ["--sign", token.uri, "--password-file", token.pin, *roots]
                + ["--timestamp", "http://127.0.0.1:9/"],
                f"error: time-stamping {PROGRAM} failed:",
                "",
            ),
        ]:
            with self.subTest(title):
                self.assert_refused(options, message, said, "no package was written")

    def test_signing_options_that_do_not_fit_write_no_package(self):
        for title, options, message in [
            (
                "the PIN in the URI",
                ["--sign", token.uri + "?pin-value=4711", "--password-file", token.pin],
                "error: the pkcs11: URI holds the PIN (pin-value), which would stand on a command "
                "line: give it with --password-file",
            ),
            (
                "no password file",
                ["--sign", token.uri],
                "error: --sign and --password-file go together",
            ),
            (
                "a certificate without a URI",
                ["--sign", signer.pfx, "--password-file", signer.password]
                + ["--certificate", signer.chain],
                "error: --certificate needs --sign with a pkcs11: URI",
            ),
            (
                "a module without signing",
                ["--pkcs11-module", SOFTHSM2_MODULE],
                "error: --pkcs11-module needs --sign with a pkcs11: URI",
            ),
            (
                "a time stamp without signing",
                ["--timestamp", "http://127.0.0.1:9/"],
                "error: --timestamp needs --sign or --sign-command",
            ),
            (
                "a missing certificate file",
                ["--sign", token.uri, "--password-file", token.pin]
                + ["--certificate", "/nonexistent/chain.pem"],
                "error: /nonexistent/chain.pem: no such file",
            ),
            (
                "a command with an open quote",
                ["--sign-command", "sign 'the file"],
                "error: --sign-command: No closing quotation",
            ),
            ("an empty command", ["--sign-command", " "], "error: --sign-command names no command"),
        ]:
            with self.subTest(title):
                self.assert_refused(options, message, "", "1 error: no package was written")

    def assert_refused(self, options, message, said, closing):
        leave_stale_packages()
        status, lines = package(*options, "demo/payload")
        self.assertEqual(status, 1, "\n".join(lines))
        self.assertIn(message, lines)
        self.assertIn(said, "\n".join(lines))
        self.assertEqual(lines[-1], closing)
        for secret in secrets + ["another password", "4711"]:
            self.assertNotIn(secret, "\n".join(lines))
        for name in (ZIP, SETUP):
            self.assertFalse(os.path.exists(package_path(name)), name)

    def test_json_tells_a_signing_failure_under_its_rule_and_no_package(self):
        status, output, _ = package_apart(
            "--json", "--sign-command", "true", "--ca-file", signer.ca, "demo/payload"
        )
        self.assertEqual(status, 1)
        report = json.loads(output)
        self.assertEqual(
            [finding["message"] for finding in report["findings"] if finding["rule"] == "signing"],
            [f"{PROGRAM} carries no signature"],
        )
        self.assertEqual(report["packages"], [])


class ExecutableChecks(unittest.TestCase):
    def test_executable_checks_take_sha256_signatures_only(self):
        status, lines = package("demo/payload")
        self.assertEqual(status, 0, "\n".join(lines))
        for digest, passes in (("sha256", True), ("sha1", False)):
            with self.subTest(digest):
                program = path(f"signed with {digest}.exe")
                shutil.copyfile(os.path.join(REPOSITORY, "build", "win32", PROGRAM), program)
                subprocess.run(
                    [SIGN_COMMAND, signer.pfx, signer.password, digest, program], check=True
                )
                check = subprocess.run(
                    [
                        sys.executable,
                        os.path.join(REPOSITORY, "tests", "pe", "check_executable.py"),
                        program,
                        "Hardening",
                    ],
                    capture_output=True,
                    text=True,
                )
                if passes:
                    self.assertEqual(check.returncode, 0, check.stderr)
                    self.assertNotIn("skipped", check.stderr)
                else:
                    self.assertIn("(rule='BA2022')", check.stderr)
                    self.assertIn("the file's digest is not SHA-256", check.stderr)


if __name__ == "__main__":
    unittest.main()
