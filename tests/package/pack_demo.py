#!/usr/bin/python3
"""Packs the demo payload as a vendor does, with scripts/package, unsigned and
signed by a throwaway certificate authority, and copies the ZIPs and the
setups into FOLDER and FOLDER/signed for the end-to-end suite under Wine, so
that its runs in the two prefixes need not take turns with every other
writer of build/package/.

Usage: PYTHONPATH=packaging pack_demo.py FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile

from tellwick_packager import packing
from throwaway_signer import make_signer

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def pack(options, folder):
    packed = subprocess.run(
        [os.path.join(REPOSITORY, "scripts", "package"), *options, "demo/payload"],
        cwd=REPOSITORY,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        text=True,
    )
    if packed.returncode != 0:
        sys.exit("scripts/package demo/payload failed:\n" + packed.stdout)
    os.makedirs(folder, exist_ok=True)
    for name in (packing.ZIP_NAME, packing.SETUP_NAME):
        shutil.copy(os.path.join(REPOSITORY, "build", "package", name), folder)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    pack([], sys.argv[1])
    with tempfile.TemporaryDirectory() as signing:
        signer = make_signer(signing)
        pack(
            ["--sign", signer.pfx, "--password-file", signer.password],
            os.path.join(sys.argv[1], "signed"),
        )


if __name__ == "__main__":
    main()
