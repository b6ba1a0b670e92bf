#!/usr/bin/env bash
# report_skips.sh on a real ctest run: a GoogleTest skip with its message, a
# script's skip by exit code and a disabled test are listed with their
# reasons; with a list of allowed ones, any other fails the check.
#   report_skips_test.sh REPORT_SKIPS
set -uo pipefail
report=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {  # expect DESCRIPTION TEXT PATTERN
    grep -qF -- "$3" <<<"$2" || { echo "FAIL: $1: no \"$3\" in:"; echo "$2"; failures=$((failures + 1)); }
}

# What GoogleTest prints for GTEST_SKIP() << "reason", as the tests print it.
cat >"$work/CTestTestfile.cmake" <<'END'
add_test(Net.Broadcast printf "[ RUN      ] Net.Broadcast\nnet_test.cpp:12: Skipped\nno namespace: not permitted\n\n[  SKIPPED ] Net.Broadcast (1 ms)\n")
set_tests_properties(Net.Broadcast PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(tool_check sh -c "echo checked nothing: validator missing; exit 77")
set_tests_properties(tool_check PROPERTIES SKIP_RETURN_CODE 77)
add_test(off true)
set_tests_properties(off PROPERTIES DISABLED TRUE)
add_test(runs true)
END
(cd "$work" && ctest) >"$work/output" 2>&1
log=$work/Testing/Temporary/LastTest.log

listing=$("$report" "$work/output" "$log")
status=$?
expect "without a list of allowed ones the check passes" "status $status" "status 0"
expect "the count" "$listing" "== 3 test(s) did not run:"
expect "GoogleTest's reason" "$listing" "Net.Broadcast (Skipped): no namespace: not permitted"
expect "a script's last line" "$listing" "tool_check (Skipped): checked nothing: validator missing"
expect "a disabled test" "$listing" "off (Disabled): disabled"
grep -q "runs" <<<"$listing" && { echo "FAIL: a test that ran is listed"; failures=$((failures + 1)); }

printf '# why\nNet.*   needs network namespaces\noff  kept off\n' >"$work/allowed"
listing=$("$report" "$work/output" "$log" "$work/allowed")
status=$?
expect "an unlisted skip fails" "status $status" "status 1"
expect "the one not allowed" "$listing" "$(printf 'list each with the reason in %s:\n   tool_check' "$work/allowed")"
grep -q "^   Net.Broadcast$\|^   off$" <<<"$listing" && { echo "FAIL: an allowed test is refused"; failures=$((failures + 1)); }

printf 'tool_check  the validator is not packaged here\n' >>"$work/allowed"
"$report" "$work/output" "$log" "$work/allowed" >/dev/null
status=$?
expect "all listed: the check passes" "status $status" "status 0"

# A run where everything ran says nothing.
printf '100%% tests passed, 0 tests failed out of 4\n' >"$work/clean"
listing=$("$report" "$work/clean" "$log" "$work/allowed")
status=$?
expect "nothing left out" "status $status: [$listing]" "status 0: []"
exit $((failures > 0))
