#!/usr/bin/env bash
# Lists the tests of a ctest run that did not run (skipped or disabled), each
# with its reason, so that no test is left out unseen.
#   report_skips.sh CTEST_OUTPUT LAST_TEST_LOG [ALLOWED]
# CTEST_OUTPUT is what ctest printed, LAST_TEST_LOG the Testing/Temporary/
# LastTest.log it wrote. Given ALLOWED (CI gives .ci/allowed-skips), a test
# that did not run fails the check (exit 1) unless a line of ALLOWED names it:
# a shell pattern of test names, blanks, the reason it cannot run there.
set -euo pipefail
output=$1 log=$2 allowed=${3:-}

# "  12 - Broadcast.Find (Skipped)" in the list after "The following tests
# did not run:" becomes "Skipped Broadcast.Find".
mapfile -t notRun < <(sed -n '/^The following tests did not run:$/,/^$/ {
    s/^[[:space:]]*[0-9][0-9]* - \(.*\) (\([^()]*\))$/\2 \1/p
}' "$output")
[ ${#notRun[@]} -eq 0 ] && exit 0

# Why NAME did not run, from its output in the log: GoogleTest's message
# after "Skipped", or else the last line the test printed.
reason() {
    awk -v name="$1" '
        state == 0 && /^[0-9]+\/[0-9]+ Test: / && substr($0, index($0, ": ") + 2) == name { state = 1; next }
        state == 1 && /^Output:$/ { state = 2; next }
        state == 2 { state = 3; next }  # the rule under "Output:"
        state != 3 { next }
        /^<end of output>$/ { exit }
        /: Skipped$/ { gtest = 1; text = ""; next }
        /^\[  SKIPPED \]/ && gtest { exit }
        NF == 0 { next }
        gtest { text = text (text == "" ? "" : " ") $0; next }
        { last = $0 }
        END {
            if (gtest && text != "") print text
            else if (gtest) print "(GoogleTest gave no reason)"
            else if (last != "") print last
            else print "(no output)"
        }' "$log"
}

listed() {
    local name=$1 pattern
    [ -f "$allowed" ] || return 1
    while read -r pattern _; do
        [[ -z $pattern || $pattern == \#* ]] && continue
        # shellcheck disable=SC2053  # the pattern is a pattern
        [[ $name == $pattern ]] && return 0
    done <"$allowed"
    return 1
}

echo "== ${#notRun[@]} test(s) did not run:"
refused=()
for entry in "${notRun[@]}"; do
    kind=${entry%% *} name=${entry#* }
    if [ "$kind" = Disabled ]; then
        why="disabled (the test's DISABLED property or a DISABLED_ name)"
    else
        why=$(reason "$name")
    fi
    echo "   $name ($kind): $why"
    if [ -n "$allowed" ] && ! listed "$name"; then
        refused+=("$name")
    fi
done
if [ ${#refused[@]} -gt 0 ]; then
    echo "== not allowed to be left out here: make them run, or list each with the reason in $allowed:"
    printf '   %s\n' "${refused[@]}"
    exit 1
fi
