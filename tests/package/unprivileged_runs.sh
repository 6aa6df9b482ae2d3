#!/usr/bin/env bash
# scripts/package as a vendor runs it: as a normal user, from a copy of the
# source of their own, with what its purpose needs installed. Run as root,
# as CI runs, it drops to nobody, who cannot write the root-owned checkout.
#
#   unprivileged_runs.sh REPOSITORY RUNS
#
# In the copy: scripts/package --check demo/payload RUNS times in a row, the
# first of which builds the list tool there; then once with every package
# that only packing or the tests need made to look absent; then
# scripts/install-packages tests RUNS times, where `locale -a` writes many
# lines one at a time, as on a machine with every locale; then
# scripts/package demo/payload once, which builds the program and packs; and
# last the same into a build/package/ that the user cannot write.
set -euo pipefail
repository=$1
runs=$2

# In /tmp, which any user reaches, whatever TMPDIR says.
work=$(mktemp -d /tmp/unprivileged-runs.XXXXXX)
trap 'rm -rf "$work"' EXIT
user=()
if ((EUID == 0)); then
    user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown nobody:nogroup "$work"
fi
"${user[@]}" mkdir "$work/home" "$work/source" "$work/absent" "$work/locales"
tar -C "$repository" --exclude=./build --exclude=./.git -cf "$work/source.tar" .
"${user[@]}" tar -C "$work/source" -xf "$work/source.tar"
source=$work/source

# Runs a command as the user, at home; on failure shows what it said.
as_user() {
    local what=$1
    shift
    if ! "${user[@]}" env HOME="$work/home" "$@" >"$work/said" 2>&1; then
        echo "$what failed:" >&2
        cat "$work/said" >&2
        exit 1
    fi
}

for ((run = 1; run <= runs; run++)); do
    as_user "run $run of scripts/package --check" \
        "$source/scripts/package" --check "$source/demo/payload"
done
echo "scripts/package --check passed $runs runs in a row as $("${user[@]}" id -un)"
for made in build/win32 build/package; do
    if [ -e "$source/$made" ]; then
        echo "scripts/package --check made $made" >&2
        exit 1
    fi
done

# What only packing or the tests need looks absent to dpkg-query, and the
# Japanese locale to `locale -a`.
tests_packages=$("$source/scripts/install-packages" --list tests)
checking_packages=$("$source/scripts/install-packages" --list checking)
mapfile -t absent < <(comm -23 <(echo "$tests_packages") <(echo "$checking_packages"))
cat >"$work/absent/dpkg-query" <<EOF
#!/usr/bin/env bash
arguments=()
for argument; do
    [[ " ${absent[*]} " == *" \$argument "* ]] || arguments+=("\$argument")
done
exec /usr/bin/dpkg-query "\${arguments[@]}"
EOF
printf '#!/usr/bin/env bash\necho C\necho C.utf8\necho POSIX\n' >"$work/absent/locale"
chmod 755 "$work/absent/dpkg-query" "$work/absent/locale"
as_user "scripts/package --check with only checking's packages" \
    env PATH="$work/absent:$PATH" "$source/scripts/package" --check "$source/demo/payload"
echo "scripts/package --check passed with only checking's packages"

# Many locales, written one line at a time, the Japanese one first: a reader
# that stopped there would kill the writer with SIGPIPE.
cat >"$work/locales/locale" <<'EOF'
#!/usr/bin/env bash
echo ja_JP.utf8
for number in $(seq 1000); do echo "xx_XX.utf8@$number"; done
EOF
chmod 755 "$work/locales/locale"
for ((run = 1; run <= runs; run++)); do
    as_user "run $run of scripts/install-packages tests" \
        env PATH="$work/locales:$PATH" "$source/scripts/install-packages" tests
done
echo "scripts/install-packages tests passed $runs runs in a row among 1001 locales"

as_user "scripts/package demo/payload" "$source/scripts/package" "$source/demo/payload"
echo "scripts/package demo/payload packed as $("${user[@]}" id -un)"

# A folder the user cannot write: one error that names it, as text and in
# the JSON document, and nothing written.
package=$source/build/package
"${user[@]}" rm "$package/TellwickPalmInstall.zip" "$package/TellwickPalmSetup.exe"
"${user[@]}" chmod a-w "$package"
refused='writing the packages failed: "'$package'/work": Permission denied'
for json in "" --json; do
    status=0
    "${user[@]}" env HOME="$work/home" "$source/scripts/package" ${json:+"$json"} \
        "$source/demo/payload" >"$work/said" 2>&1 || status=$?
    if [ -z "$json" ]; then
        grep -qxF "error: $refused" "$work/said" && ! grep -q Traceback "$work/said" || status=0
    else
        python3 -c 'import json, sys
errors = [(f["rule"], f["message"]) for f in json.load(open(sys.argv[1]))["findings"]
          if f["severity"] == "error"]
sys.exit(errors != [("writing", sys.argv[2])])' "$work/said" "$refused" || status=0
    fi
    if ((status != 1)) || [ -n "$(ls -A "$package")" ]; then
        echo "scripts/package ${json:+$json }into a folder it cannot write said:" >&2
        cat "$work/said" >&2
        exit 1
    fi
done
"${user[@]}" chmod u+w "$package"
echo "scripts/package into a folder it cannot write: error: $refused"
