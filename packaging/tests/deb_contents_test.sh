#!/usr/bin/env bash
# A package holds exactly the files of its list, each with its mode and owned
# by root.
#   deb_contents_test.sh PACKAGE_DIR NAME VERSION LIST
set -euo pipefail
deb=("$1/$2_$3_"*.deb)
[[ -f ${deb[0]} ]] || { echo "FAIL: no package $2 $3 in $1 (run ./dev.sh package)"; exit 1; }
# "-rwxr-xr-x root/root 1234 2026-12-13 00:00 ./usr/bin/x" -> "-rwxr-xr-x root/root /usr/bin/x"
actual=$(dpkg-deb -c "${deb[0]}" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $1, $2, $6 }' | sort)
expected=$(grep -v '^#' "$4" | sort)
if ! diff -u <(echo "$expected") <(echo "$actual") --label expected --label "${deb[0]##*/}"; then
    echo "FAIL: $2 differs from $4"
    exit 1
fi
echo "$2: $(wc -l <<<"$actual") files where they belong"
