#!/usr/bin/env bash
# The packages' Depends and Recommends name what each must and must not
# depend on and what it recommends.
#   deb_depends_test.sh PACKAGE_DIR VERSION "NAME +needed -refused ~recommended..."...
# "-x" refuses every dependency whose name starts with x.
set -uo pipefail
dir=$1 version=$2
shift 2
failures=0
for rule in "$@"; do
    read -r name wants <<<"$rule"
    deb=("$dir/${name}_${version}_"*.deb)
    [[ -f ${deb[0]} ]] || { echo "FAIL: no package $name $version in $dir"; exit 1; }
    # "libc6 (>= 2.34), libqt6core6 (>= 6.4)" -> one name per line
    names() { dpkg-deb -f "${deb[0]}" "$1" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g'; }
    depends=$(names Depends)
    recommends=$(names Recommends)
    for want in $wants; do
        case $want in
            +*) grep -qx "${want#+}" <<<"$depends" ||
                    { echo "FAIL: $name does not depend on ${want#+}"; failures=$((failures + 1)); } ;;
            -*) ! grep -q "^${want#-}" <<<"$depends" ||
                    { echo "FAIL: $name depends on ${want#-}*"; failures=$((failures + 1)); } ;;
            "~"*) grep -qx "${want#"~"}" <<<"$recommends" ||
                    { echo "FAIL: $name does not recommend ${want#"~"}"; failures=$((failures + 1)); } ;;
        esac
    done
    echo "$name depends on:" $depends "; recommends:" $recommends
done
exit $((failures > 0))
