#!/usr/bin/env bash
# Run as root in a clean Debian 12 root: installs only the command-line
# packages from PACKAGE_DIR with apt, as an administrator of a headless host
# would (Recommends included), and fails when anything of a desktop (X11,
# Wayland, Mesa, LLVM, Qt's GUI) came in. Then checks, with the programs
# where a package puts them, that they run without a display and that an
# installed kestrinctl reads the user's configuration, not a file beside it
# in /usr/bin.
#   clean_root_cli_install.sh PACKAGE_DIR
set -euo pipefail
dir=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
desktop='^(libx11|libxau|libxdmcp|libxcb|libxkb|libxext|libxrender|libxi[0-9]|libxfixes|libxrandr|libxcursor|libxinerama|libxshmfence|libxxf86|libxdamage|libxcomposite|libxtst|x11-|xkb-data|libgl[0-9xu]|libegl|libgles|libgbm|libdrm|mesa-|libllvm|libwayland|libvulkan|libqt6gui|libqt6widgets|qt6-qpa)'

installed() { dpkg-query -W -f '${Package}\n' | sort; }
before=$(installed)
[[ -n $(ls /var/lib/apt/lists/ 2>/dev/null | grep -v -e '^lock$' -e '^partial$') ]] || apt-get update -qq
apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$dir"/kestrinctl_*.deb "$dir"/trelvikctl_*.deb >/dev/null
new=$(comm -13 <(echo "$before") <(installed))
count=$(grep -c . <<<"$new" || true)
echo "kestrinctl and trelvikctl brought $count packages:" $new
failures=0
if grep -E "$desktop" <<<"$new" >/dev/null; then
    echo "FAIL: a desktop came in:" $(grep -E "$desktop" <<<"$new")
    failures=1
fi

for program in kestrinctl trelvikctl; do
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
exit $failures
