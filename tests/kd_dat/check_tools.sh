#!/usr/bin/env bash
# check_tools.sh CREATE EXAMPLE: a new database is private, serves a host of the shared library, and is never
# overwritten; each tool gives its usage on --help.
set -euxo pipefail
create=$1 example=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
home=$scratch/database

umask 000
"$create" "$home"
"$example" "$home"
if "$create" "$home"; then exit 1; fi
[[ $("$example" "$home") == *"Found recording 2 "* ]]
[[ $(stat -c %a "$home/KADEL_P.db" "$home/KADEL.INI" | sort -u) == 600 ]]

for tool in "$create" "$example"; do
    help=$("$tool" --help 2>/dev/null)
    [[ $help == usage:* ]]
    status=0
    "$tool" --unknown >/dev/null 2>&1 || status=$?
    [[ $status == 2 ]]
done
