#!/usr/bin/env bash
# The manual pages render without a warning from man and groff, as lintian
# checks them.
#   manual_pages_test.sh MAN PAGE...
man=$1
shift
failures=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        "$man" --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    if [[ -n $warnings || ! -s $page ]]; then
        echo "FAIL: ${page##*/}: ${warnings:-empty page}"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
