"""scripts/package's command line: the options, the tools the run needs, the
checks, the packing, and what the run tells, as text for people or as one
JSON document for a vendor's CI."""
import argparse
import itertools
import json
import os
import shlex
import signal
import stat
import sys
import textwrap
import traceback

from tellwick_packager import packing, signing, tools
from tellwick_packager.checks import check_payload
from tellwick_packager.findings import Failure, Findings, escaped, shown, text
from tellwick_packager.list_tool import ListTool
from tellwick_packager.rules import Rule
from tellwick_packager.summary import summary, summary_lines, total_bytes

DESCRIPTION = """\
Checks a vendor's handheld files and packs them with the program for
download. PAYLOAD_DIR holds the File Install List and the files it names.
Every entry is read as the program will read it, and every file it names as
the handheld will take it, and checked first; only a payload without errors
is packed, into build/package/: a ZIP for people who extract it, and a
single-file setup that runs the program from a folder of its own under the
user's temporary folder. Either both are written or neither is. See
docs/vendor-guide.md."""
EXIT_STATUSES = """\
exit status:
  0    no error: the packages are written, or with --check would be
  1    errors found, or a step of the run failed: no package is written
  2    a usage error
  130  interrupted by Ctrl-C: no package is written"""
# Windows' ANSI code pages; Python's codecs of the same numbers decode them.
ANSI_CODE_PAGES = (874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258)
OUTPUT = os.path.join(tools.ROOT, "build", "package")


class ArgumentParser(argparse.ArgumentParser):
    """argparse's, which tells a usage error in the JSON document too where
    the command line asks for one."""

    def __init__(self, arguments, **keywords):
        super().__init__(**keywords)
        self.given = set(itertools.takewhile(lambda argument: argument != "--", arguments))

    def error(self, message):
        if "--json" in self.given:
            findings = Findings()
            findings.add(Rule.usage, message)
            write_json(findings, [], None if "--check" in self.given else [])
        super().error(message)


def rules_listed():
    """Every rule as --help lists it: its name as findings give it, its
    severity and what it finds."""
    name_width = max(len(rule.name) for rule in Rule)
    lines = ["rules of the findings:"]
    for rule in Rule:
        column = f"  {rule.name:<{name_width}}  {rule.severity:<7}  "
        lines += textwrap.wrap(
            rule.finding, 79, initial_indent=column, subsequent_indent=" " * len(column)
        )
    return "\n".join(lines)


def parse_options(arguments):
    parser = ArgumentParser(
        arguments,
        prog="scripts/package",
        description=DESCRIPTION,
        epilog=f"{EXIT_STATUSES}\n\n{rules_listed()}",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        allow_abbrev=False,
    )
    parser.add_argument(
        "--check",
        action="store_true",
        help="check the payload only: build no program and write no package",
    )
    parser.add_argument(
        "--json",
        action="store_true",
        help="write the findings and the summary as one JSON document on standard output",
    )
    parser.add_argument(
        "--code-page",
        type=int,
        default=1252,
        choices=ANSI_CODE_PAGES,
        metavar="N",
        help="the ANSI code page of the users' Windows, which the list is read in (1252)",
    )
    route = parser.add_mutually_exclusive_group()
    route.add_argument(
        "--sign",
        metavar="KEY",
        help="sign the program and the setup with the key in this PKCS#12 file, or in the token "
        "or cloud key service that this RFC 7512 URI names, such as "
        "pkcs11:token=Tellwick;object=codesign",
    )
    parser.add_argument(
        "--password-file", metavar="FILE", help="the PKCS#12 file's password, or the token's PIN"
    )
    parser.add_argument(
        "--certificate",
        metavar="FILE",
        help="with a pkcs11: URI, the signer's certificate and its chain, in PEM, instead of the "
        "token's certificate that the URI names",
    )
    parser.add_argument(
        "--pkcs11-module",
        metavar="PATH",
        help="with a pkcs11: URI, the PKCS#11 module of the token or the key service (p11-kit's "
        "proxy, which reaches every module registered on this system)",
    )
    route.add_argument(
        "--sign-command",
        metavar="COMMAND",
        help="sign with your own command instead, run once for each file to sign, the program "
        "and then the setup: the file's path is its last argument, and it signs the file in "
        "place. Its words are split as a shell would, but no shell runs it",
    )
    parser.add_argument(
        "--timestamp", metavar="URL", help="time-stamp each signature at this RFC 3161 server"
    )
    parser.add_argument(
        "--ca-file",
        metavar="FILE",
        help="verify the signatures and time stamps up to the root certificates in this PEM "
        "file instead of this system's",
    )
    parser.add_argument("payload", metavar="PAYLOAD_DIR")
    options = parser.parse_args(arguments)
    try:
        folder = stat.S_ISDIR(os.stat(options.payload).st_mode)
    except OSError as error:
        parser.error(f"argument PAYLOAD_DIR: {shown(options.payload)}: {error.strerror}")
    if not folder:
        parser.error(f"argument PAYLOAD_DIR: {shown(options.payload)} is no folder")
    if options.check and any(getattr(options, name) for name in SIGNING_OPTIONS):
        parser.error("--check writes no package to sign")
    return options


# The options that only signing reads.
SIGNING_OPTIONS = (
    "sign",
    "password_file",
    "certificate",
    "pkcs11_module",
    "sign_command",
    "timestamp",
    "ca_file",
)


def signer(options, findings):
    """The signer the options ask for, or None; what is wrong with them goes
    into the findings under the rule options."""
    errors_before = findings.errors
    uri = options.sign and signing.is_pkcs11_uri(options.sign)
    if bool(options.sign) != bool(options.password_file):
        findings.add(Rule.options, "--sign and --password-file go together")
    for option, name in (("--certificate", "certificate"), ("--pkcs11-module", "pkcs11_module")):
        if getattr(options, name) and not uri:
            findings.add(Rule.options, f"{option} needs --sign with a pkcs11: URI")
    for option, name in (("--timestamp", "timestamp"), ("--ca-file", "ca_file")):
        if getattr(options, name) and not (options.sign or options.sign_command):
            findings.add(Rule.options, f"{option} needs --sign or --sign-command")
    if uri and "pin-value=" in options.sign.lower():
        findings.add(
            Rule.options,
            "the pkcs11: URI holds the PIN (pin-value), which would stand on a command line: "
            "give it with --password-file",
        )
    words = None
    if options.sign_command is not None:
        try:
            words = shlex.split(options.sign_command)
        except ValueError as error:
            findings.add(Rule.options, f"--sign-command: {error}")
        else:
            if not words:
                findings.add(Rule.options, "--sign-command names no command")
    files = [
        options.password_file,
        options.certificate,
        options.pkcs11_module,
        options.ca_file,
        None if uri else options.sign,
    ]
    for path in filter(None, files):
        if not os.path.isfile(path):
            findings.add(Rule.options, f"{path}: no such file")
    if findings.errors > errors_before:
        return None
    if uri:
        route = signing.pkcs11(
            options.sign,
            options.password_file,
            options.certificate,
            options.pkcs11_module,
        )
    elif options.sign:
        route = signing.pkcs12(options.sign, options.password_file)
    elif words:
        route = signing.command(words)
    else:
        return None
    return signing.Signer(route, options.timestamp, options.ca_file)


def run(options, findings, say):
    """Checks the payload, and packs it unless --check; `say` is handed each
    line of the summary and of the packages written. Returns the summaries
    and the packages (path, size, Signature or None)."""
    signer_asked = None
    if options.check:
        tools.install_packages("checking")
    else:
        packing.remove_earlier(OUTPUT)
        tools.install_packages("packaging")
        signer_asked = signer(options, findings)
    list_tool = ListTool(tools.list_tool())
    checked = check_payload(list_tool, options.payload, options.code_page, findings)
    if findings.errors:
        return [], []
    summaries = [summary(handheld_file) for handheld_file in checked.handheld_files]
    for line in summary_lines(summaries):
        say(line)
    if options.check:
        return summaries, []
    packages = packing.pack(
        signer_asked,
        OUTPUT,
        tools.program(),
        os.path.abspath(options.payload),
        list_tool.facts.list_name,
        checked.handheld_files,
        checked.limit,
    )
    for path, size, signature in packages:
        said = f"{path}: {size:,} bytes"
        if signature:
            said += f", signed by {signature.signer}"
        if signature and signature.timestamp:
            said += f", time-stamped {signature.timestamp}"
        say(said)
    return summaries, packages


class TextReport:
    """For people: each finding on standard error as it is found, the summary
    and the packages on standard output, and a closing line for errors."""

    def finding(self, finding):
        print(text(finding), file=sys.stderr)

    def line(self, line):
        print(line)

    def close(self, options, findings, summaries, packages, failed):
        errors = findings.errors
        if not errors or (failed and options.check):
            return
        counted = f"{errors} error{'s' if errors > 1 else ''}"
        if options.check:
            print(f"{counted}: the payload would not be packed", file=sys.stderr)
        else:
            print(
                "no package was written" if failed else f"{counted}: no package was written",
                file=sys.stderr,
            )


class JsonReport:
    """For a vendor's CI: everything in one JSON document on standard output
    at the end (docs/vendor-guide.md, "Checking, and a report for CI")."""

    def finding(self, finding):
        pass

    def line(self, line):
        pass

    def close(self, options, findings, summaries, packages, failed):
        write_json(findings, summaries, None if options.check else packages)


def write_json(findings, summaries, packages):
    """The one document; `packages` None where the run writes none (--check)."""
    report = {
        "findings": [finding._asdict() for finding in findings],
        "databases": summaries,
        "bytes": total_bytes(summaries),
    }
    if packages is not None:
        report["packages"] = [package_report(*package) for package in packages]
    json.dump(report, sys.stdout, indent=2)
    print()


def interrupted(number, frame):
    """The first Ctrl-C ends the run. From then on, as once the run has ended,
    Ctrl-C is held back, so that nothing cuts short the tidying up and the
    report; the process ends with it still held."""
    if signal.SIGINT not in signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT}):
        raise KeyboardInterrupt


def unexpected(error):
    """What is known of an exception that no step of the run expects: its
    kind, its text and the last line of the packager it passed through."""
    package = os.path.dirname(os.path.abspath(__file__)) + os.sep
    frame = [
        frame
        for frame in traceback.extract_tb(error.__traceback__)
        if frame.filename.startswith(package)
    ][-1]
    return (
        f"the packager failed: {type(error).__name__}: {escaped(str(error))} (in {frame.name}, "
        f"{os.path.relpath(frame.filename, tools.ROOT)} line {frame.lineno}); no rule "
        f"expects this, so please report it"
    )


def package_report(path, size, signature):
    report = {"file": path, "bytes": size}
    if signature:
        report.update(signer=signature.signer, timestamp=signature.timestamp)
    return report


def main():
    signal.signal(signal.SIGINT, interrupted)
    # A reader that stops early ends the run as it ends any Unix tool. Nothing
    # is told while a package is being written, so none is left half written.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    for stream in (sys.stdout, sys.stderr):
        stream.reconfigure(errors="backslashreplace")
    options = parse_options(sys.argv[1:])
    report = JsonReport() if options.json else TextReport()
    findings = Findings(tell=report.finding)
    summaries, packages, failure, status = [], [], None, None
    try:
        try:
            signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGINT})  # held since __main__
            summaries, packages = run(options, findings, report.line)
        finally:
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})  # see interrupted()
    except Failure as error:
        failure = (error.rule, str(error))
    except KeyboardInterrupt:
        if not options.check:
            packing.remove_packages(OUTPUT)  # even whole ones: the run did not end
        failure, status = (Rule.interrupted, "the run was interrupted"), 130
    except Exception as error:
        failure = (Rule.unexpected, unexpected(error))
    if failure:
        findings.add(*failure)
    report.close(options, findings, summaries, packages, bool(failure))
    sys.exit(status or (1 if findings.errors else 0))
