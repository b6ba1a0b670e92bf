#!/usr/bin/env bash
# The packages build again byte for byte: a copy of the sources in another
# folder, built later under another umask, locale and time zone, makes the
# same packages as PACKAGE_DIR holds.
#   deb_reproducible_test.sh SOURCE_DIR PACKAGE_DIR WORK_DIR
set -euo pipefail
source=$1 packages=$2 work=$3
copy=$work/sources
rm -rf "$work"
mkdir -p "$copy"
# The sources as they are, committed or not, without what git ignores.
git -C "$source" ls-files -z --cached --others --exclude-standard |
    tar -C "$source" --null -T - --ignore-failed-read -cf - | tar -C "$copy" -xf -
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
(
    cd "$copy"
    umask 0002
    export TZ=Asia/Shanghai LC_ALL=C
    unset SOURCE_DATE_EPOCH
    # Only what the packages hold is built.
    cmake --preset default "${launcher[@]}" -DNETKEY_BUILD_BENCH=OFF \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
    cmake --build --preset default --target package_contents >/dev/null
    cpack --preset default >/dev/null
)
again=$copy/build/packages
failures=0
if ! diff <(cd "$packages" && ls -- *.deb *.ddeb) <(cd "$again" && ls -- *.deb *.ddeb); then
    echo "FAIL: the second build made other packages"
    failures=1
fi
for built in "$packages"/*.deb "$packages"/*.ddeb; do
    name=${built##*/}
    [[ -f $again/$name ]] || continue
    if cmp -s "$built" "$again/$name"; then
        echo "$name: the same $(stat -c %s "$built") bytes"
        continue
    fi
    echo "FAIL: $name differs"
    failures=1
    diff <(dpkg-deb -c "$built") <(dpkg-deb -c "$again/$name") || true
    mkdir -p "$work/first/$name" "$work/second/$name"
    dpkg-deb -R "$built" "$work/first/$name"
    dpkg-deb -R "$again/$name" "$work/second/$name"
    diff -r --brief "$work/first/$name" "$work/second/$name" || true
done
exit $failures
