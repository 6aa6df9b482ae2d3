#!/usr/bin/python3
"""Runs the installer under Wine through every scenario of scenarios.py.

    in-wine-session ARCH PREFIX run_scenarios.py BUILD_DIR [--update-docs] [NAME ...]

It runs in a Wine session of scripts/in-wine-session, which CTest starts
with a fresh prefix for each run: win32, or win64, where the installer runs
under WoW64 as on most PCs today. BUILD_DIR is the Windows build. Each
scenario gets directories of its own in the prefix's drive C: its registry
values, a Palm directory with a stand-in library and its instaide.cfg, and a
copy of the installer with its File Install List, or the demo payload as
scripts/package packs it, unsigned and signed by each route (by
tests/support.py, run first), extracted from the ZIP or in its setup. In the 64-bit prefix
Palm Desktop lies under "Program Files (x86)" and the installer in a folder
whose name has spaces and parentheses.
The driver then works the installer, and its transcript and the library's
log are compared with the scenario's. NAMEs run only those scenarios.
--update-docs copies the dialog's picture into docs/.

Prints one line per scenario, a diff for each that failed, and a closing
line "N passed, M failed"; exits non-zero when any failed.
"""
import argparse
import difflib
import filecmp
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

from tellwick_packager import package_names
from tests.support import (
    PALM_APP_PATH_KEY,
    PALM_DESKTOP_CORE_KEY,
    DEMO_SIGNINGS,
    REPOSITORY,
    Wine,
    log_escaped,
)
from tests.wine import scenarios

# The driver gives up after 20 seconds by itself; this only catches a driver
# or a Wine that hangs.
SCENARIO_LIMIT = 60


def registry_keys(scenario, names):
    """The .reg keys that set the screen's scale and the first location's
    "Path", and remove both locations."""
    keys = [
        ("-" + PALM_DESKTOP_CORE_KEY,),
        ("-" + PALM_APP_PATH_KEY,),
        ("HKEY_CURRENT_USER\\Control Panel\\Desktop", f'"LogPixels"=dword:{scenario.dpi:08x}'),
    ]
    value = scenario.palm_desktop_core
    if value is scenarios.NO_PATH:
        keys.append((PALM_DESKTOP_CORE_KEY,))
    elif isinstance(value, scenarios.ExpandString):
        data = (value.text.format(**names) + "\0").encode("utf-16-le")
        keys.append(
            (PALM_DESKTOP_CORE_KEY, '"Path"=hex(2):' + ",".join(f"{byte:02x}" for byte in data))
        )
    elif value is not None:
        text = value.format(**names)
        keys.append(
            (
                PALM_DESKTOP_CORE_KEY,
                '"Path"="' + text.replace("\\", "\\\\").replace('"', '\\"') + '"',
            )
        )
    return keys


def app_paths_command(scenario, names):
    """The reg command that writes the second location, as the installer of a
    32-bit Palm Desktop writes it on 64-bit Windows: in the 32-bit view only."""
    command = ["wine", "reg", "add", PALM_APP_PATH_KEY, "/reg:32", "/f"]
    if scenario.palm_app_path is not scenarios.NO_PATH:
        command += ["/v", "Path", "/d", scenario.palm_app_path.format(**names)]
    return command


def write_file(path, data):
    with open(path, "wb") as file:
        file.write(data)


# Where each prefix lays out a scenario inside drive C: Palm Desktop's
# directories, and the installer's folder where the scenario names none.
LAYOUTS = {
    "win32": ("s\\{name}", "app"),
    "win64": ("Program Files (x86)\\Palm\\{name}", "Tellwick Install (2)"),
}

# The packages a scenario may take, by its kind: each form unsigned, and
# signed by each route ("token-signed zip").
PACKAGES = {
    f"{signing}-signed {form}" if signing else form: (signing, name)
    for signing in ("", *DEMO_SIGNINGS)
    for form, name in (("zip", package_names.ZIP_NAME), ("setup", package_names.SETUP_NAME))
}
SETUPS = [kind for kind in PACKAGES if kind.endswith("setup")]
ZIPS = [kind for kind in PACKAGES if kind.endswith("zip")]

# What the log calls the folder a setup unpacks into, which is named anew
# each time.
UNPACKED = "{unpacked}"


class Runner:
    def __init__(self, build, wine, screenshots):
        self.wine = wine
        self.screenshots = screenshots
        self.palm_parent, self.app_dir = LAYOUTS[wine.arch]
        # Made by tests/support.py, which CTest runs first.
        packages = os.path.join(build, "tests", "wine", "packages")
        self.packages = {
            kind: os.path.join(packages, signing, name)
            for kind, (signing, name) in PACKAGES.items()
        }
        self.installer = os.path.join(build, "TellwickPalmInstall.exe")
        self.driver = os.path.join(build, "tests", "wine", "driver", "driver.exe")
        self.stand_ins = os.path.join(build, "tests", "wine", "instaide")

    def run(self, scenario):
        """Runs one scenario; returns the differences found, empty when it passed."""
        places = self.lay_out(scenario)
        paths = {name: self.wine.windows_path(place) for name, place in places.items()}
        self.write_registry(scenario, places["dir"], paths)
        temporary = places.get("temp") or self.wine.temporary_folder()
        temporary_before = os.listdir(temporary)
        try:
            driver = self.drive(scenario, paths)
        except subprocess.TimeoutExpired:
            self.wine.restart_server()
            return [f"the driver did not end within {SCENARIO_LIMIT} seconds"]
        transcript = driver.stdout.decode("utf-8", "replace").splitlines()
        return (
            driver_ended(driver.returncode)
            + differences("transcript", scenario.transcript, transcript)
            + differences(
                "library log",
                self.expected_log(scenario, paths),
                self.read_log(scenario, places["palm"], temporary),
            )
            + left_behind(temporary, temporary_before)
            + look_alike_loaded(places)
            + not_queued(scenario, places["palm"])
            + self.copy_pictures(scenario, places["shots"])
        )

    def places(self, scenario):
        """The scenario's folders by name."""
        root = self.wine.drive_c("s", scenario.name)
        app_dir = scenario.app_dir or self.app_dir
        app = (
            self.wine.unix_path(app_dir)
            if app_dir.startswith("C:\\")
            else os.path.join(root, app_dir)
        )
        palm = os.path.join(
            self.wine.drive_c(*self.palm_parent.format(name=scenario.name).split("\\")),
            scenario.palm_dir,
        )
        places = {
            "dir": root,
            "app": app,
            "palm": palm,
            "shots": os.path.join(root, "shots"),
            "working": os.path.join(root, "working"),
        }
        if scenario.app_look_alike:
            places["app look-alike"] = os.path.join(os.path.dirname(app), scenario.app_look_alike)
        if scenario.palm_look_alike:
            places["palm look-alike"] = os.path.join(
                os.path.dirname(palm), scenario.palm_look_alike
            )
        if scenario.temp:
            places["temp"] = self.wine.unix_path(scenario.temp)
        return places

    def lay_out(self, scenario):
        """Lays out the scenario's folders afresh; returns them by name."""
        places = self.places(scenario)
        for folder in places.values():
            if os.path.exists(folder):
                shutil.rmtree(folder)
            os.makedirs(folder)
        places["app"] = self.put_program(scenario, places["app"])
        self.plant_libraries(scenario, places)
        write_handheld_files(scenario, places["app"])
        self.lay_out_look_alikes(scenario, places)
        self.lay_out_palm(scenario, places["palm"])
        return places

    def put_program(self, scenario, app):
        """Puts the installer, or the package that holds it, into its folder;
        returns the folder that holds the installer."""
        if scenario.package in ZIPS:
            with zipfile.ZipFile(self.packages[scenario.package]) as archive:
                archive.extractall(app)
            return os.path.join(app, package_names.TOP_FOLDER)
        program = self.packages[scenario.package] if scenario.package else self.installer
        shutil.copy(program, os.path.join(app, scenario.program_name))
        return app

    def plant_libraries(self, scenario, places):
        """The stand-in libraries planted beside the program and in the working directory."""
        for place, planted in (
            (places["app"], scenario.beside_program),
            (places["working"], scenario.in_working_directory),
        ):
            for path in planted:
                os.makedirs(os.path.dirname(os.path.join(place, path)), exist_ok=True)
                shutil.copy(
                    os.path.join(self.stand_ins, os.path.basename(path) + ".dll"),
                    os.path.join(place, path + ".dll"),
                )

    def lay_out_look_alikes(self, scenario, places):
        """The folders whose names only look like the installer's and Palm Desktop's."""
        if scenario.app_look_alike:
            names = scenario.handheld_files + (scenarios.LOOK_ALIKE_EXTRA,)
            write_file(
                os.path.join(places["app look-alike"], "TellwickPalm Files.txt"),
                "".join(name + "\r\n" for name in names).encode(),
            )
            for name in names:
                write_file(
                    os.path.join(places["app look-alike"], name),
                    scenarios.held(name, look_alike=True).encode(),
                )
        if scenario.palm_look_alike:
            shutil.copy(os.path.join(self.stand_ins, "instaide.dll"), places["palm look-alike"])
            write_file(
                os.path.join(places["palm look-alike"], "instaide.cfg"),
                scenarios.users(b"impostor"),
            )

    def lay_out_palm(self, scenario, palm):
        """Palm Desktop's directory: the scenario's library and its settings."""
        if scenario.variant:
            shutil.copy(
                os.path.join(self.stand_ins, scenario.variant + ".dll"),
                os.path.join(palm, "instaide.dll"),
            )
            for companion in scenario.companions:
                shutil.copy(os.path.join(self.stand_ins, companion + ".dll"), palm)
        write_file(os.path.join(palm, "instaide.cfg"), scenario.cfg)

    def write_registry(self, scenario, root, paths):
        """The screen's scale and Palm Desktop's two locations as the scenario has them."""
        self.wine.import_registry(
            os.path.join(root, "registry.reg"), registry_keys(scenario, paths)
        )
        if scenario.palm_app_path is not None:
            self.wine.run(app_paths_command(scenario, paths))

    def drive(self, scenario, paths):
        """Runs the driver on the installer, in the scenario's language."""
        command = ["wine", self.driver, "--log", paths["palm"] + "\\instaide.log"]
        if scenario.shots:
            command += ["--shots", paths["shots"]]
        if scenario.in_working_directory:
            command += ["--directory", paths["working"]]
        if scenario.temp:
            command += ["--temp", scenario.temp]
        command += [paths["app"] + "\\" + scenario.program_name] + list(scenario.steps)
        return subprocess.run(
            command,
            env=self.wine.language_environment(scenario.language),
            capture_output=True,
            timeout=SCENARIO_LIMIT,
        )

    def read_log(self, scenario, palm, temporary):
        """The library's log, the folder a setup unpacked into named UNPACKED."""
        path = os.path.join(palm, "instaide.log")
        if not os.path.exists(path):
            return []
        with open(path, "rb") as log_file:
            log = log_file.read().decode("latin-1").splitlines()
        if scenario.package not in SETUPS:
            return log
        # The setup unpacks into the temporary folder, named here by its long
        # or its short name.
        temporary_path = self.wine.windows_path(temporary)
        forms = "|".join(
            re.escape(log_escaped((form + "\\").encode()))
            for form in (temporary_path, self.wine.short_path(temporary_path))
        )
        unpacked = re.compile("(?:" + forms + r")ns\w+(?:~\w+)?\.tmp(?=\\\\)", re.IGNORECASE)
        return [unpacked.sub(UNPACKED, line) for line in log]

    def expected_log(self, scenario, paths):
        """The scenario's log with each folder it names as the library logs it."""
        folders = {
            "{app}": lambda: paths["app"],
            "{palm}": lambda: paths["palm"],
            "{short app}": lambda: self.wine.short_path(paths["app"]),
        }
        if scenario.package in SETUPS:
            folders["{app}"] = folders["{short app}"] = lambda: UNPACKED
        logged = {
            placeholder: log_escaped((folder() + "\\").encode(scenario.code_page))
            for placeholder, folder in folders.items()
            if any(placeholder in line for line in scenario.log)
        }
        expected = []
        for line in scenario.log:
            for placeholder, folder in logged.items():
                line = line.replace(placeholder, folder)
            expected.append(line)
        return expected

    def copy_pictures(self, scenario, shots):
        """Copies the pictures the scenario takes to the screenshots as PNG;
        returns the problems: the pictures not taken."""
        problems = []
        for picture, name in scenario.shots.items():
            source = os.path.join(shots, picture)
            if os.path.exists(source):
                subprocess.run(
                    ["/usr/bin/convert", source, os.path.join(self.screenshots, name)], check=True
                )
            else:
                problems.append("no picture " + picture)
        return problems


def write_handheld_files(scenario, app):
    """The File Install List, unless a package brings its own, and the handheld files."""
    if scenario.install_list is not None and scenario.package is None:
        write_file(os.path.join(app, "TellwickPalm Files.txt"), scenario.install_list)
    for name in scenario.handheld_files:
        write_file(os.path.join(app, name), scenarios.held(name).encode())


# The checks, each of which returns the problems it finds.
def driver_ended(returncode):
    return [] if returncode == 0 else [f"the driver ended with {returncode}"]


def differences(what, expected, actual):
    return list(
        difflib.unified_diff(expected, actual, "expected " + what, "actual " + what, lineterm="")
    )


def left_behind(temporary, before):
    left = sorted(set(os.listdir(temporary)) - set(before))
    return ["left behind in the temporary folder: " + ", ".join(left)] if left else []


def look_alike_loaded(places):
    if "palm look-alike" in places and os.path.exists(
        os.path.join(places["palm look-alike"], "instaide.log")
    ):
        return ["the look-alike library beside Palm Desktop's was loaded"]
    return []


def not_queued(scenario, palm):
    """The files the demo should have queued that are missing or not the payload's own."""
    problems = []
    for queued in scenario.queued:
        copy = os.path.join(palm, *queued.split("/"))
        original = os.path.join(REPOSITORY, "demo", "payload", os.path.basename(copy))
        if not os.path.exists(copy):
            problems.append("not queued: " + queued)
        elif not filecmp.cmp(copy, original, shallow=False):
            problems.append("queued, but not the same file: " + queued)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the Windows build directory")
    parser.add_argument(
        "--update-docs",
        action="store_true",
        help="copy the dialog picture to docs/user-selection-dialog.png",
    )
    parser.add_argument("names", nargs="*", help="run only these scenarios")
    arguments = parser.parse_intermixed_args()

    build = os.path.abspath(arguments.build)
    chosen = [s for s in scenarios.SCENARIOS if not arguments.names or s.name in arguments.names]
    unknown = set(arguments.names) - {s.name for s in scenarios.SCENARIOS}
    if unknown:
        sys.exit("no such scenario: " + ", ".join(sorted(unknown)))

    wine = Wine()
    screenshots = os.path.join(build, "tests", "wine", "screenshots", wine.arch)
    os.makedirs(screenshots, exist_ok=True)
    runner = Runner(build, wine, screenshots)
    for needed in (runner.installer, runner.driver):
        if not os.path.exists(needed):
            sys.exit("missing " + needed + ": build the Windows build first")
    if any(scenario.package for scenario in chosen):
        for needed in runner.packages.values():
            if not os.path.exists(needed):
                sys.exit("missing " + needed + ": run tests/support.py first")

    started = time.monotonic()
    passed = failed = 0
    for scenario in chosen:
        began = time.monotonic()
        problems = runner.run(scenario)
        verdict = "FAIL" if problems else "pass"
        print(f"{verdict}  {scenario.name:<40} {time.monotonic() - began:5.1f} s", flush=True)
        for line in problems:
            print("      " + line)
        if problems:
            failed += 1
        else:
            passed += 1

    if arguments.update_docs:
        picture = os.path.join(screenshots, scenarios.DIALOG_PICTURE)
        if failed or not os.path.exists(picture):
            sys.exit("docs/ not updated: the run failed or took no picture of the dialog")
        os.makedirs(os.path.join(REPOSITORY, "docs"), exist_ok=True)
        shutil.copy(picture, os.path.join(REPOSITORY, "docs", "user-selection-dialog.png"))
    print(f"took {time.monotonic() - started:.0f} s")
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
