#!/usr/bin/env bash
# A program's manual page documents what its --help names: --help exits 0,
# and each command of its usage lines is an entry of the page's COMMANDS,
# each option an entry of its OPTIONS and each code of its exit status an
# entry of its EXIT STATUS.
#   manual_pages_help_test.sh MAN PAGE_DIR PROGRAM_DIR PROGRAM...
set -uo pipefail
man=$1 pages=$2 programs=$3
shift 3
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# entries SECTION < PAGE: the first words of the section's entries, one a line
# ("-h, --help" gives -h and --help).
entries() {
    awk -v section="$1" '
        /^[A-Z]/ { inside = ($0 == section); next }
        inside && /^       [^ ]/ {
            sub(/^ +/, ""); sub(/   .*/, "")
            n = split($0, words, /[ ,]+/)
            for (i = 1; i <= n; i++) if (words[i] != "") print words[i]
        }'
}

for program in "$@"; do
    page=$pages/$program.1.gz
    if ! help=$(LC_ALL=C.UTF-8 "$programs/$program" --help); then
        fail "$program --help exits with $?"
        continue
    fi
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=250 "$man" -E ascii -l "$page" 2>/dev/null)
    [[ -n $rendered ]] || { fail "$program has no page at $page"; continue; }

    # Options: every --word or -w that starts a word of the text (dots inside
    # the name included, as in --web.listen-address).
    options=$(grep -oE '(^|[][ (|,])--?[a-z][a-z0-9.-]*' <<<"$help" | sed 's/^[][ (|,]//; s/\.$//' | sort -u)
    # Commands: in the usage lines (up to the first blank line), the first
    # bare lower-case word after the program's name.
    commands=$(awk -v program="$program" '
        tolower($0) ~ /^ *usage:/ { usage = 1 }
        usage && /^ *$/ { exit }
        usage {
            sub(/^ *[Uu]sage: */, "")
            if ($1 != program) next
            for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+$/) { print $i; break }
        }' <<<"$help" | sort -u)
    # Exit codes: the numbers that open a clause after "Exit status".
    codes=$(awk 'tolower($0) ~ /exit status/ { found = 1; sub(/.*[Ee]xit status:?/, "") }
                 found && /^ *$/ { exit }
                 found { print }' <<<"$help" |
            tr '\n' ';' | grep -oE '(^|[;:])[[:space:]]*[0-9]+[[:space:]]' | tr -dc '0-9\n' | sort -un)

    documented_options=$(entries OPTIONS <<<"$rendered")
    documented_commands=$(entries COMMANDS <<<"$rendered")
    documented_codes=$(entries "EXIT STATUS" <<<"$rendered")
    for option in $options; do
        grep -qxF -- "$option" <<<"$documented_options" || fail "$program(1) has no entry for $option"
    done
    for command in $commands; do
        grep -qxF -- "$command" <<<"$documented_commands" || fail "$program(1) has no entry for the command $command"
    done
    for code in $codes; do
        grep -qxF -- "$code" <<<"$documented_codes" || fail "$program(1) has no entry for exit status $code"
    done
    echo "$program: options" $options "| commands" $commands "| exit" $codes
done
exit $((failures > 0))
