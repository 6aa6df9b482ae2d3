"""The programs a run calls: the Debian packages its purpose needs, the list
tool and the Windows program, each built when missing or out of date, and
the steps of packing."""
import os
import subprocess
import sys

from tellwick_packager.findings import Failure
from tellwick_packager.rules import Rule

PACKAGING = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(PACKAGING)


def run(command, rule, what):
    """Runs a step, whose output is shown only when it fails under the rule."""
    try:
        result = subprocess.run(
            command,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
            errors="backslashreplace",
        )
    except OSError as error:
        # The vendor's signing command names the program to start.
        raise Failure(rule, f"{what} failed: {command[0]}: {error.strerror}") from None
    if result.returncode != 0:
        raise Failure(rule, f"{what} failed:\n{result.stdout.rstrip()}")


def install_packages(purpose):
    """What scripts/install-packages says goes to standard error, so that
    standard output holds only the run's own report."""
    command = [os.path.join(ROOT, "scripts", "install-packages"), purpose]
    if subprocess.run(command, stdout=sys.stderr).returncode != 0:
        raise Failure(Rule.packages, f"scripts/install-packages {purpose} failed")


def built(folder, options, target, what):
    """Builds the target in build/FOLDER, configured with the options the
    first time only."""
    build = os.path.join(ROOT, "build", folder)
    if not os.path.exists(os.path.join(build, "build.ninja")):
        run(
            ["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", *options],
            Rule.build,
            f"configuring {what}",
        )
    run(["cmake", "--build", build, "--target", target], Rule.build, f"building {what}")


def list_tool():
    """The program's own list cutter for this machine, optimised, in a build
    of its own that needs none of the tests' packages."""
    built(
        "list-tool",
        ["-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_BUILD_TYPE=Release", "-DLIST_TOOL=ON"],
        "install_list_entries",
        "the list tool",
    )
    return os.path.join(ROOT, "build", "list-tool", "packaging", "install_list_entries")


def program():
    """The release program, from the Windows build that the demo and the tests share."""
    run(
        [os.path.join(ROOT, "scripts", "build-windows"), "TellwickPalmInstall"],
        Rule.build,
        "building the program",
    )
    return os.path.join(ROOT, "build", "win32", "TellwickPalmInstall.exe")
