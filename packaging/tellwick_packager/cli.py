"""scripts/package's command line: the options, the tools the run needs, the
checks, the packing, and what the run tells, as text for people or as one
JSON document for a vendor's CI."""
import argparse
import json
import os
import sys
import textwrap

from tellwick_packager import packing, tools
from tellwick_packager.checks import check_payload
from tellwick_packager.findings import Failure, Findings, text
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
  0  no error: the packages are written, or with --check would be
  1  errors found, or a step of the run failed: no package is written
  2  a usage error"""
# Windows' ANSI code pages; Python's codecs of the same numbers decode them.
ANSI_CODE_PAGES = (874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258)
OUTPUT = os.path.join(tools.ROOT, "build", "package")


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
    parser = argparse.ArgumentParser(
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
    parser.add_argument("--sign", metavar="CERT.pfx", help="sign with this PKCS#12 file")
    parser.add_argument("--password-file", metavar="FILE", help="the PKCS#12 file's password")
    parser.add_argument("--timestamp", metavar="URL", help="an RFC 3161 time-stamping server")
    parser.add_argument("payload", metavar="PAYLOAD_DIR")
    options = parser.parse_args(arguments)
    if options.check and (options.sign or options.password_file or options.timestamp):
        parser.error("--check writes no package to sign")
    return options


def check_signing(options, findings):
    if bool(options.sign) != bool(options.password_file):
        findings.add(Rule.options, "--sign and --password-file go together")
    if options.timestamp and not options.sign:
        findings.add(Rule.options, "--timestamp needs --sign")
    for path in filter(None, (options.sign, options.password_file)):
        if not os.path.isfile(path):
            findings.add(Rule.options, f"{path}: no such file")


def run(options, findings, say):
    """Checks the payload, and packs it unless --check; `say` is handed each
    line of the summary and of the packages written. Returns the summaries
    and the packages (path, size)."""
    if options.check:
        tools.install_packages("checking")
    else:
        packing.remove_earlier(OUTPUT)
        tools.install_packages("packaging")
        check_signing(options, findings)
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
        options,
        OUTPUT,
        tools.program(),
        os.path.abspath(options.payload),
        list_tool.facts.list_name,
        checked.handheld_files,
        checked.limit,
    )
    for path, size in packages:
        say(f"{path}: {size:,} bytes")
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
        report = {
            "findings": [finding._asdict() for finding in findings],
            "databases": summaries,
            "bytes": total_bytes(summaries),
        }
        if not options.check:
            report["packages"] = [{"file": path, "bytes": size} for path, size in packages]
        json.dump(report, sys.stdout, indent=2)
        print()


def main():
    options = parse_options(sys.argv[1:])
    sys.stderr.reconfigure(errors="backslashreplace")
    report = JsonReport() if options.json else TextReport()
    findings = Findings(tell=report.finding)
    summaries, packages, failed = [], [], False
    try:
        summaries, packages = run(options, findings, report.line)
    except Failure as failure:
        findings.add(failure.rule, str(failure))
        failed = True
    report.close(options, findings, summaries, packages, failed)
    sys.exit(1 if findings.errors else 0)
