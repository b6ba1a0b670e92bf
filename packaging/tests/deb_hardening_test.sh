#!/usr/bin/env bash
# Every program of the packages passes hardening-check (PIE, stack protector,
# fortified functions, full RELRO) and is stripped as Debian strips: no debug
# information and no .comment section. Control-flow protection is checked in
# the code, where it is: main (found through the -dbgsym package's symbols)
# starts with an end-branch mark. (The ELF note
# that hardening-check looks for is dropped by the linker on Debian 12, whose
# C library's start-up files are built without it.)
#   deb_hardening_test.sh HARDENING_CHECK PACKAGE_DIR VERSION PROGRAM...
set -uo pipefail
check=$1 dir=$2 version=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for deb in "$dir"/*_"$version"_*.deb "$dir"/*_"$version"_*.ddeb; do
    dpkg-deb -x "$deb" "$scratch" || exit 1
done
failures=0
for program in "$@"; do
    binary=$scratch/usr/bin/$program
    if [[ ! -f $binary ]]; then
        echo "FAIL: no package holds /usr/bin/$program"
        failures=$((failures + 1))
        continue
    fi
    "$check" --nocfprotection "$binary" || failures=$((failures + 1))
    id=$(readelf -n "$binary" | sed -n 's/.*Build ID: //p')
    main=$(nm "$scratch/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" 2>/dev/null | awk '$3 == "main" { print $1 }')
    first=$(objdump -d --no-show-raw-insn --start-address="0x${main:-0}" \
                --stop-address=$((0x${main:-0} + 4)) "$binary" | awk '/^ +[0-9a-f]+:/ { print $2; exit }')
    if [[ $first != endbr64 ]]; then
        echo "FAIL: $program's main starts with '$first', not endbr64: no control-flow protection"
        failures=$((failures + 1))
    fi
    sections=$(readelf -S -W "$binary" | grep -oE '\.(comment|debug_[a-z]+)' | sort -u | xargs)
    if [[ -n $sections ]]; then
        echo "FAIL: $program keeps $sections"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
