#!/usr/bin/env bash
# The bash completions of kestrinctl and trelvikctl, called as bash calls them
# when Tab is pressed.
#   completion_test.sh BASH_COMPLETION COMPLETIONS_DIR
source "$1"
source "$2/kestrinctl"
source "$2/trelvikctl"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && touch clicfg.ini notes.txt script.txt

failures=0
# check EXPECTED PROGRAM WORD... : completing the last WORD offers EXPECTED
# (sorted, separated by blanks).
check() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "_$1" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    local offered
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    if [[ $offered != "$expected" ]]; then
        echo "FAIL: '$*' offers '$offered', expected '$expected'"
        failures=$((failures + 1))
    fi
}

check "disconnect sessions tree" kestrinctl ""
check "tree" kestrinctl t
check "--config --help" kestrinctl --
check "clicfg.ini" kestrinctl --config ""
check "disconnect sessions tree" kestrinctl --config clicfg.ini ""
check "--config --json" kestrinctl tree 00000000 --
check "--config --csv --json" kestrinctl sessions 00000000 --
check "--config --mac --module --pid --user" kestrinctl disconnect 00000000 --
check "6 60 61 62 63" kestrinctl disconnect 00000000 --module 6
check "" kestrinctl disconnect 00000000 --mac ""
check "" kestrinctl tree ""

check "exec list run" trelvikctl ""
check "exec list run" trelvikctl --trace ""
check "--help --trace" trelvikctl --
check "clicfg.ini notes.txt script.txt" trelvikctl run ""
check "" trelvikctl run script.txt ""
check "" trelvikctl exec 0001 ""

[[ $failures -eq 0 ]] && echo "completion: all cases pass"
exit $((failures > 0))
