#!/usr/bin/python3
"""Checks under Wine what the executable checks cannot read from the file:
the stack guard at work, and that no DLL is loaded before the run has
decided where DLLs come from.

    in-wine-session ARCH PREFIX test_hardening.py BUILD_DIR [unittest options]

BUILD_DIR is the Windows build. Wine's traces tell what a process does from
the first of its own code on, its TLS callbacks and then its entry point:
+loaddll names every DLL as it is loaded, +relay every call of the functions
that RelayInclude names, and every DLL's exit code as it runs.
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

from tests.support import PALM_APP_PATH_KEY, PALM_DESKTOP_CORE_KEY, Wine

STATUS_STACK_BUFFER_OVERRUN = 0xC0000409
# Every load of a DLL by name goes through LdrLoadDll.
RELAY_INCLUDE = "ntdll.LdrLoadDll;kernel32.SetDefaultDllDirectories"
RUN_LIMIT = 60

build = None
wine = None


def setUpModule():
    global wine
    wine = Wine()
    wine.run(
        [
            "wine",
            "reg",
            "add",
            "HKCU\\Software\\Wine\\Debug",
            "/v",
            "RelayInclude",
            "/d",
            RELAY_INCLUDE,
            "/f",
        ]
    )


def placed(name, *build_path):
    """Copies a program of the build into the prefix; returns its Windows path."""
    path = wine.drive_c("hardening", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    shutil.copy(os.path.join(build, *build_path), path)
    return wine.windows_path(path)


def traced(command, program):
    """Runs the command with Wine's traces. Returns what it printed and the
    trace of the process of `program`, a file name, from its own code on."""
    result = subprocess.run(
        command,
        env=dict(wine.environment, WINEDEBUG="+pid,+loaddll,+relay"),
        capture_output=True,
        text=True,
        errors="replace",
        timeout=RUN_LIMIT,
    )
    loaded = re.search(
        r'^(\w+):\w+:trace:loaddll:\w+ Loaded L".*\\\\'
        + re.escape(program)
        + r'" at (\w+): native$',
        result.stderr,
        re.M,
    )
    if loaded is None:
        raise AssertionError(f"{program} never started:\n{result.stdout}{result.stderr}")
    process, base = loaded.groups()
    trace = result.stderr.splitlines()
    own = [line for line in trace if line.startswith(process + ":")]
    start = next(
        number
        for number, line in enumerate(own)
        if re.search(rf"Call TLS callback \(proc=\w+,module={base},|Starting thread proc", line)
    )
    return result.stdout.splitlines(), own[start:]


def loads(trace):
    return [line for line in trace if ":trace:loaddll:" in line or "Call ntdll.LdrLoadDll(" in line]


class StackGuard(unittest.TestCase):
    """stack_overrun.exe, built as the installer is, writes as many bytes as
    asked into a buffer of 16 in a function's frame."""

    @classmethod
    def setUpClass(cls):
        cls.program = placed("stack_overrun.exe", "tests", "wine", "hardening", "stack_overrun.exe")

    def run_program(self, count):
        """What it printed, its exit code and its trace."""
        printed, trace = traced(
            ["wine", "cmd", "/c", f"{self.program} {count} & echo exit %errorlevel%"],
            "stack_overrun.exe",
        )
        exit_code = int(printed[-1].removeprefix("exit ")) & 0xFFFFFFFF
        return printed[:-1], exit_code, trace

    def test_an_overrun_ends_the_process_before_the_function_returns(self):
        # 20 bytes reach no further than the guard's copy; 64 also overwrite
        # the return address, which the function must not return through.
        for count, overruns in ((16, False), (20, True), (64, True)):
            with self.subTest(bytes=count):
                printed, exit_code, trace = self.run_program(count)
                self.assertEqual(printed[1:], [] if overruns else ["returned"])
                self.assertEqual(
                    hex(exit_code), hex(STATUS_STACK_BUFFER_OVERRUN if overruns else 0)
                )
                self.assertEqual(loads(trace), [])
                if overruns:
                    # Ended at once: no DLL's exit code ran.
                    self.assertEqual([line for line in trace if "PROCESS_DETACH" in line], [])

    def test_the_guard_is_seeded_anew_for_each_run(self):
        guards = [self.run_program(0)[0][0] for _ in range(2)]
        self.assertNotEqual(guards[0], guards[1])
        self.assertNotIn("guard 00000000", guards)


class DllLoads(unittest.TestCase):
    def test_none_before_the_run_decides_where_they_come_from(self):
        # Without Palm Desktop the run ends in a message box, which the
        # driver dismisses; the decision comes first.
        for key in (PALM_DESKTOP_CORE_KEY, PALM_APP_PATH_KEY):
            wine.run(["wine", "reg", "delete", key, "/f"], check=False)
        installer = placed("TellwickPalmInstall.exe", "TellwickPalmInstall.exe")
        driver = os.path.join(build, "tests", "wine", "driver", "driver.exe")
        printed, trace = traced(["wine", driver, installer], "TellwickPalmInstall.exe")
        self.assertEqual(printed[-1:], ["exit 0"])
        decision = next(
            (
                number
                for number, line in enumerate(trace)
                if re.search(r"Call kernel32\.SetDefaultDllDirectories\(", line, re.I)
            ),
            None,
        )
        self.assertIsNotNone(decision, "the run never called SetDefaultDllDirectories")
        self.assertEqual(loads(trace[:decision]), [])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_hardening.py BUILD_DIR [unittest options]")
    build = os.path.abspath(sys.argv.pop(1))
    unittest.main()
