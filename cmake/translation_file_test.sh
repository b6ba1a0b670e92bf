#!/usr/bin/env bash
# A translation file is finished and up to date: every text has a finished,
# non-empty translation, and lupdate over the sources changes nothing (no
# text has been added, changed or removed since the file was made).
#   translation_file_test.sh TS_FILE LUPDATE [LUPDATE OPTIONS...] -- SOURCES...
set -euo pipefail
ts=$1 lupdate=$2
shift 2
options=()
while [[ $1 != -- ]]; do
    options+=("$1")
    shift
done
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$ts" "$scratch/current.ts"
"$lupdate" -silent "${options[@]}" "$@" -ts "$scratch/current.ts"
failures=0
if ! diff -u --label "$ts" --label "after lupdate" "$ts" "$scratch/current.ts"; then
    echo "FAIL: $ts is out of date with the sources; run ./dev.sh translations and translate what it marks unfinished"
    failures=1
fi
# lupdate writes each translation on a line of its own.
if grep -n -B2 -E '<translation type="(unfinished|vanished|obsolete)"|<translation></translation>|<translation/>' "$ts"; then
    echo "FAIL: $ts has the texts above without a finished translation"
    failures=1
fi
[[ $failures -eq 0 ]] && echo "$(grep -c '<message>' "$ts") texts translated in $ts"
exit $failures
