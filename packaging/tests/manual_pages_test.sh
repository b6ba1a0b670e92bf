#!/usr/bin/env bash
# The manual pages render without a warning from man and groff, as lintian
# checks them, and without scdoc's formatting marks left in the text (a mark
# that touches a word, as in file_N_, stays as it is).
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
    marks=$(LC_ALL=C.UTF-8 MANWIDTH=250 "$man" -E ascii -l "$page" 2>/dev/null |
        grep -oE '[[:alnum:]]_[[:alpha:]]+_([^[:alnum:]_]|$)|[[:alpha:]]\*[[:alpha:]]|\*[[:alpha:]][^* ]*\*')
    if [[ -n $marks ]]; then
        echo "FAIL: ${page##*/} shows formatting marks:" $marks
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
