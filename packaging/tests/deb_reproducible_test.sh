#!/usr/bin/env bash
# The packages build again byte for byte: a copy of the sources in another
# folder, built later under another umask, locale and time zone, makes the
# same packages as PACKAGE_DIR holds (made by ./dev.sh package).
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
# quietly COMMAND...: its output only when it fails.
quietly() {
    "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log"; return 1; }
}
(
    cd "$copy"
    umask 0002
    export TZ=Asia/Shanghai LC_ALL=C
    unset SOURCE_DATE_EPOCH
    # Only what the packages hold is built.
    quietly cmake --preset default "${launcher[@]}" -DNETKEY_BUILD_BENCH=OFF \
        -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
    quietly cmake --build --preset default --target package_contents
    # Packed as ./dev.sh package packs them, under dpkg-buildpackage's umask.
    umask 022
    quietly cpack --preset default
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
