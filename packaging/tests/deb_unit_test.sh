#!/usr/bin/env bash
# The exporter's systemd unit as the package installs it: systemd-analyze
# verifies it against a scratch extraction of the package (its program and
# manual page there, the rest of the system's units from this machine), and
# the conffile and maintainer scripts that enable and start it are in the
# package.
#   deb_unit_test.sh PACKAGE_DIR VERSION SYSTEMD_ANALYZE
set -uo pipefail
dir=$1 version=$2 analyze=$3
deb=("$dir/kestrin-exporter_${version}_"*.deb)
[[ -f ${deb[0]} ]] || { echo "FAIL: no package kestrin-exporter $version in $dir"; exit 1; }
[[ -x $analyze ]] || { echo "FAIL: systemd-analyze is not installed (Debian package systemd)"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "${deb[0]}" "$scratch/root" && dpkg-deb -e "${deb[0]}" "$scratch/control" || exit 1
unit=$scratch/root/usr/lib/systemd/system/kestrin-exporter.service
failures=0
grep -qx 'ExecStart=/usr/bin/kestrin-exporter $ARGS' "$unit" ||
    { echo "FAIL: the unit does not start /usr/bin/kestrin-exporter"; failures=$((failures + 1)); }
mkdir "$scratch/units"
sed "s|/usr/bin/kestrin-exporter|$scratch/root/usr/bin/kestrin-exporter|" "$unit" \
    >"$scratch/units/kestrin-exporter.service"
# A warning (an unknown key, a misspelt one) counts too.
if ! said=$(MANPATH=$scratch/root/usr/share/man \
        "$analyze" verify "$scratch/units/kestrin-exporter.service" 2>&1) || [[ -n $said ]]; then
    echo "$said"
    echo "FAIL: systemd-analyze verify finds fault with the unit"
    failures=$((failures + 1))
fi
grep -qx 'DynamicUser=yes' "$unit" || { echo "FAIL: the unit has no DynamicUser=yes"; failures=$((failures + 1)); }
grep -qx '/etc/default/kestrin-exporter' "$scratch/control/conffiles" ||
    { echo "FAIL: /etc/default/kestrin-exporter is no conffile"; failures=$((failures + 1)); }
for script in postinst prerm postrm; do
    [[ -x $scratch/control/$script ]] || { echo "FAIL: no $script"; failures=$((failures + 1)); }
done
grep -q "deb-systemd-invoke \"\$action\" 'kestrin-exporter.service'" "$scratch/control/postinst" ||
    { echo "FAIL: postinst does not start the unit"; failures=$((failures + 1)); }
exit $((failures > 0))
