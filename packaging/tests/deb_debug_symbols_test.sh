#!/usr/bin/env bash
# Each program's -dbgsym package holds its debug information under its build
# id, and gdb, looking where Debian installs debug files, finds the program's
# source lines from there, which the stripped program alone does not give.
#   deb_debug_symbols_test.sh GDB PACKAGE_DIR VERSION PROGRAM...
set -uo pipefail
gdb=$1 dir=$2 version=$3
shift 3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for package in "$dir"/*_"$version"_*.deb "$dir"/*_"$version"_*.ddeb; do
    dpkg-deb -x "$package" "$root" || exit 1
done
# line_of_main PROGRAM [DEBUG_DIR]: what gdb says of main's source line.
line_of_main() {
    "$gdb" -nx -batch -iex 'set debuginfod enabled off' \
        -iex "set debug-file-directory ${2:-/nonexistent}" \
        -ex 'info line main' "$1" 2>&1
}
failures=0
for program in "$@"; do
    binary=$root/usr/bin/$program
    id=$(readelf -n "$binary" 2>/dev/null | sed -n 's/.*Build ID: //p')
    debug_file=$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    if [[ -z $id || ! -f $debug_file ]]; then
        echo "FAIL: $program (build id '${id}') has no debug file at ${debug_file#"$root"}"
        failures=$((failures + 1))
        continue
    fi
    with=$(line_of_main "$binary" "$root/usr/lib/debug")
    without=$(line_of_main "$binary")
    if [[ $with != *'Line '*' of "'*'main.cpp"'* ]]; then
        echo "FAIL: gdb finds no source line of $program's main with its debug file: $with"
        failures=$((failures + 1))
    elif [[ $without == *'Line '* ]]; then
        echo "FAIL: $program keeps its line table: $without"
        failures=$((failures + 1))
    else
        echo "$program: ${with%%$'\n'*}"
    fi
done
exit $((failures > 0))
