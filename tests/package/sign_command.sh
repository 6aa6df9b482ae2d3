#!/usr/bin/env bash
# A vendor's signing command, as scripts/package --sign-command runs it: signs
# FILE in place with the key in a PKCS#12 file, whose password comes from its
# file, and the digest named (sha256, or sha1 to show that one is refused).
#
#   sign_command.sh PFX PASSWORD_FILE DIGEST FILE
set -euo pipefail
pfx=$1
password_file=$2
digest=$3
file=$4

osslsigncode sign -pkcs12 "$pfx" -readpass "$password_file" -h "$digest" \
    -in "$file" -out "$file.signed" >/dev/null
mv "$file.signed" "$file"
