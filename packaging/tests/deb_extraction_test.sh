#!/usr/bin/env bash
# A scratch extraction of all packages: the command-line tools run from it and
# print the same help as the ones built, and its desktop entries, metainfo and
# icons validate together as AppStream sees an installed system.
#   deb_extraction_test.sh PACKAGE_DIR VERSION BUILD_BIN PROGRAM...
set -uo pipefail
dir=$1 version=$2 built=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for deb in "$dir"/*_"$version"_*.deb; do
    dpkg-deb -x "$deb" "$scratch" || exit 1
done
failures=0
for program in "$@"; do
    if ! help=$("$scratch/usr/bin/$program" --help); then
        echo "FAIL: $program --help from the package exits with a failure"
        failures=$((failures + 1))
    elif [[ $help != "$("$built/$program" --help)" ]]; then
        echo "FAIL: $program --help from the package differs from the built one"
        failures=$((failures + 1))
    else
        echo "$program --help: ${help%%$'\n'*}"
    fi
done
if ! appstreamcli validate-tree --no-net "$scratch"; then
    echo "FAIL: the installed tree does not validate"
    failures=$((failures + 1))
fi
exit $((failures > 0))
