#!/usr/bin/env bash
# Run as root in a clean Debian 12 root (./dev.sh fresh --install does): installs
# only the packages of a headless host from PACKAGE_DIR with apt, as its
# administrator would (Recommends included), and fails when anything of a
# desktop (X11, Wayland, Mesa, LLVM, Qt's GUI) came in. Then checks, with the
# programs where a package puts them, that they run without a display, that an
# installed kestrinctl reads the user's configuration, not a file beside it in
# /usr/bin, and that kestrin-exporter's unit is installed, enabled and starts
# an installed program. A chroot runs no systemd: the unit itself is verified
# by the package checks (deb_unit), and the package starts nothing here.
#   clean_root_headless_install.sh PACKAGE_DIR
set -euo pipefail
dir=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
desktop='^(libx11|libxau|libxdmcp|libxcb|libxkb|libxext|libxrender|libxi[0-9]|libxfixes|libxrandr|libxcursor|libxinerama|libxshmfence|libxxf86|libxdamage|libxcomposite|libxtst|x11-|xkb-data|libgl[0-9xu]|libegl|libgles|libgbm|libdrm|mesa-|libllvm|libwayland|libvulkan|libqt6gui|libqt6widgets|qt6-qpa)'
packages=(kestrinctl trelvikctl kestrin-exporter)

debs=()
for package in "${packages[@]}"; do
    deb=("$dir/${package}"_*.deb)
    [[ -f ${deb[0]} ]] || { echo "FAIL: no package $package in $dir"; exit 1; }
    debs+=("${deb[0]}")
done
installed() { dpkg-query -W -f '${Package}\n' | sort; }
before=$(installed)
[[ -n $(ls /var/lib/apt/lists/ 2>/dev/null | grep -v -e '^lock$' -e '^partial$') ]] || apt-get update -qq
apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${debs[@]}" >/dev/null
new=$(comm -13 <(echo "$before") <(installed))
count=$(grep -c . <<<"$new" || true)
echo "${packages[*]} brought $count packages:" $new
failures=0
if grep -E "$desktop" <<<"$new" >/dev/null; then
    echo "FAIL: a desktop came in:" $(grep -E "$desktop" <<<"$new")
    failures=1
fi

for program in "${packages[@]}"; do
    if ! env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help >/dev/null; then
        echo "FAIL: $program --help fails without a display"
        failures=1
    fi
done

# A clicfg.ini beside the installed kestrinctl names port 39151, the user's
# 39152; nothing listens on either, so the failed find says which was read.
home=$(mktemp -d)
trap 'rm -rf "$home" /usr/bin/clicfg.ini' EXIT
mkdir -p "$home/.config/kestrinmanager"
printf '[Common]\nTimeOut=1\n[TCPUDP]\nbUsedTCP=1\nTcpPort=%s\nSearchList=127.0.0.1\n' 39151 >/usr/bin/clicfg.ini
printf '[Common]\nTimeOut=1\n[TCPUDP]\nbUsedTCP=1\nTcpPort=%s\nSearchList=127.0.0.1\n' 39152 \
    >"$home/.config/kestrinmanager/clicfg.ini"
said=$(HOME=$home XDG_CONFIG_HOME='' LC_ALL=C.UTF-8 kestrinctl tree 00000000 2>&1 || true)
if [[ $said != *39152* || $said == *39151* ]]; then
    echo "FAIL: the installed kestrinctl did not read the user's clicfg.ini: $said"
    failures=1
else
    echo "installed kestrinctl reads ~/.config/kestrinmanager/clicfg.ini, not /usr/bin/clicfg.ini"
fi

# kestrin-exporter's unit: in systemd's folder, enabled by the package (a
# symlink that a booting systemd follows), starting a program that is there,
# with its settings in a conffile.
unit=/usr/lib/systemd/system/kestrin-exporter.service
exporter_failures=0
if [[ ! -f $unit ]]; then
    echo "FAIL: no $unit"
    exporter_failures=1
else
    exec_start=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
    [[ -x $exec_start ]] || { echo "FAIL: the unit starts ${exec_start:-nothing}, which is not installed"; exporter_failures=1; }
fi
[[ -L /etc/systemd/system/multi-user.target.wants/kestrin-exporter.service ]] ||
    { echo "FAIL: the package did not enable kestrin-exporter.service"; exporter_failures=1; }
dpkg-query -W -f '${Conffiles}\n' kestrin-exporter | grep -q '^ /etc/default/kestrin-exporter ' ||
    { echo "FAIL: /etc/default/kestrin-exporter is not installed as a conffile"; exporter_failures=1; }
if [ $exporter_failures -eq 0 ]; then
    echo "installed kestrin-exporter: $unit starts $exec_start, enabled for multi-user.target, settings in /etc/default/kestrin-exporter"
fi
exit $((failures || exporter_failures))
