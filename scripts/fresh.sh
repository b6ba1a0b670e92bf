#!/usr/bin/env bash
# The README's commands as a new user runs them on a Debian machine nobody
# has touched: a minimal root (mmdebstrap --variant=minbase) from this
# machine's own Debian sources, a clone of the committed main in
# /root/netkey, and there, as root, ./dev.sh test and then ./dev.sh demo.
#
#   scripts/fresh.sh [--ref REF] [--cold] [--keep] [COMMAND ...]
#   scripts/fresh.sh --install PACKAGE_DIR [--keep]
#
# COMMAND is a dev.sh command line run in the root, in the order given
# (default: test demo; e.g. 'test --tsan'). --ref REF clones another commit
# of this repository (HEAD: the one checked out). --cold leaves out the
# root's compiler cache, for the time a new user waits. --keep leaves the
# root in place (unmounted) and prints where.
#
# --install takes no clone: the packages of a headless host from
# PACKAGE_DIR (kestrinctl, trelvikctl, kestrin-exporter; ./dev.sh package
# makes them) are installed with apt in a root of their own and checked there
# (packaging/tests/clean_root_headless_install.sh).
#
# The base root is cached as a tarball in /var/cache/netkey-fresh/ and made
# again after a week or when the sources change. The root gets a compiler
# cache of its own there, never this machine's: a cache cannot stand in for
# a missing package (a header that is not there sends ccache to the
# preprocessor, which fails as the compiler would; a missing compiler or
# library fails as without it; configure and link are not cached), it only
# spares compiling what compiled before.
#
# The run has a mount and a PID namespace of its own: what it mounts (and
# the network namespaces the tests leave under /run/netns) is unmounted on
# the way out, and whatever still runs in it ends with it, also when a step
# fails or the run is interrupted.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=/var/cache/netkey-fresh
STALE_DAYS=7
HOME_IN_ROOT=/root
CLONE_IN_ROOT=$HOME_IN_ROOT/netkey

# m:ss of SECONDS since $1.
since() {
    local s=$((SECONDS - $1))
    printf '%d:%02d' $((s / 60)) $((s % 60))
}

# --- Inside the namespaces -------------------------------------------------

# Every mount point at or under $1, deepest first.
mounts_under() {
    awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo |
        sort -r
}

# Ends what still runs in the namespace, then unmounts everything in the root.
release_root() {
    local root=$1
    # Process 1 of the run's own PID namespace only: -1 is everything in it.
    if [ $$ -eq 1 ]; then
        kill -KILL -1 2>/dev/null || true
        wait 2>/dev/null || true
    fi
    local mounts=0 netns=0 left=0
    while read -r m; do
        mounts=$((mounts + 1))
        [[ $m != "$root/run/netns/"* ]] || netns=$((netns + 1))
        umount "$m" 2>/dev/null || umount -l "$m" || left=$((left + 1))
    done < <(mounts_under "$root")
    echo "== unmounted $((mounts - left)) mount(s) in the root, $netns of them network namespaces that tests left"
    [ $left -eq 0 ] || { echo "== $left mount(s) under $root could not be unmounted" >&2; return 1; }
}

# The step under way, for the time it took: "label|m:ss" lines in STEP_TIMES.
STEP= STEP_START=0 STEP_TIMES=
end_step() {  # end_step [HOW]
    echo "$STEP${1:+ ($1)}|$(since $STEP_START)" >>"$STEP_TIMES"
    STEP=
}

# inside ROOT TIMES CCACHE DIR COMMAND...: runs the shell commands in ROOT,
# in its folder DIR, each step's time appended to TIMES.
inside() {
    local root=$1 ccache=$3 dir=$4
    STEP_TIMES=$2
    shift 4
    # The trap outlives this function's variables.
    trap "release_root '$root' || exit 1" EXIT
    # Asked to stop (SIGTERM from the run outside), the EXIT trap ends and
    # unmounts everything.
    trap '[ -z "$STEP" ] || end_step interrupted; exit 143' TERM
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
    if [ -n "$ccache" ]; then
        mkdir -p "$root$HOME_IN_ROOT/.cache/ccache"
        mount --bind "$ccache" "$root$HOME_IN_ROOT/.cache/ccache"
    fi
    local env=(HOME=$HOME_IN_ROOT USER=root LOGNAME=root SHELL=/bin/bash TERM="${TERM:-dumb}"
               PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
    local name
    for name in CI http_proxy https_proxy no_proxy; do
        [ -z "${!name:-}" ] || env+=("$name=${!name}")
    done
    local command
    for command in "$@"; do
        STEP=$command STEP_START=$SECONDS
        echo "== $STEP"
        # In the background, so that the trap runs at once when asked to stop.
        chroot "$root" /usr/bin/env -i "${env[@]}" bash -c "cd $dir && $command" &
        if ! wait $!; then
            end_step failed
            exit 1
        fi
        end_step
    done
}

if [ "${1:-}" = --inside ]; then
    shift
    inside "$@"
    exit 0
fi

# --- On the machine ----------------------------------------------------------

REF=main
COLD=0
KEEP=0
INSTALL=
COMMANDS=()
while [ $# -gt 0 ]; do
    case $1 in
        --ref) REF=${2:?--ref needs a commit}; shift ;;
        --install) INSTALL=$(realpath "${2:?--install needs a folder of packages}"); shift ;;
        --cold) COLD=1 ;;
        --keep) KEEP=1 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) COMMANDS+=("$1") ;;
    esac
    shift
done
if [ -n "$INSTALL" ]; then
    [ ${#COMMANDS[@]} -eq 0 ] || { echo "--install runs no dev.sh commands" >&2; exit 2; }
    [ -d "$INSTALL" ] || { echo "no folder $INSTALL" >&2; exit 2; }
fi
[ ${#COMMANDS[@]} -gt 0 ] || COMMANDS=(test demo)
[ "$(id -u)" -eq 0 ] || { echo "fresh.sh runs as root (mounts, chroot)" >&2; exit 2; }

# This machine's Debian sources, as "deb URI SUITE COMPONENT" lines, from
# what apt has read of them (origin Debian, this architecture): other
# vendors' sources stay out of the root.
debian_sources() {
    apt-cache policy | awk -v arch="$(dpkg --print-architecture)" '
        $2 ~ /^[a-z]+:\/\// && $4 == arch && $5 == "Packages" && index($3, "/") > 1 {
            line = "deb " $2 " " substr($3, 1, index($3, "/") - 1) " " substr($3, index($3, "/") + 1)
            next
        }
        line != "" && $1 == "release" && $2 ~ /(^|,)o=Debian(,|$)/ { print line }
        { line = "" }' | sort -u
}

SUITE=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mkdir -p "$CACHE"
SOURCES=$(debian_sources)
if [ -z "$SOURCES" ]; then
    echo "apt knows no Debian sources on this machine (apt-get update first?)" >&2
    exit 1
fi
if [ -z "$SUITE" ] || ! grep -q " $SUITE " <<<"$SOURCES"; then
    echo "no Debian sources for this machine's release (${SUITE:-unknown}) in:" >&2
    echo "$SOURCES" >&2
    exit 1
fi
KEY=$(printf '%s\n' minbase "$SUITE" "$SOURCES" | sha256sum | cut -c1-12)
BASE=$CACHE/$SUITE-minbase-$KEY.tar

# Work folders whose run was killed outright: nothing is mounted in them
# any more (their namespaces died with them), only files are left.
for pidfile in "${TMPDIR:-/var/tmp}"/netkey-fresh.*/pid; do
    [ -f "$pidfile" ] || continue
    kill -0 "$(cat "$pidfile")" 2>/dev/null && continue
    rm -rf --one-file-system "$(dirname "$pidfile")"
done

WORK=$(mktemp -d "${TMPDIR:-/var/tmp}/netkey-fresh.XXXXXX")
echo $$ >"$WORK/pid"
RUN_START=$SECONDS
TIMES=()
OUTCOME=failed
finish() {
    local start=$SECONDS steps=()
    [ -f "$WORK/times" ] && mapfile -t steps <"$WORK/times"
    # Nothing of the run's namespaces is visible here; refuse to delete
    # through a mount all the same.
    if [ -n "$(mounts_under "$WORK")" ]; then
        echo "== still mounted under $WORK; left in place:" >&2
        mounts_under "$WORK" >&2
    elif [ $KEEP -eq 1 ]; then
        rm -f "$WORK/pid"
        echo "== the root is kept in $WORK/root"
    else
        rm -rf --one-file-system "$WORK"
    fi
    echo "== clean root: $OUTCOME"
    local t
    for t in "${TIMES[@]}" "${steps[@]}" "clean up|$(since $start)" "total|$(since $RUN_START)"; do
        printf '   %-40s %6s\n' "${t%|*}" "${t##*|}"
    done
}
trap finish EXIT
trap 'OUTCOME=interrupted; exit 130' INT
trap 'OUTCOME=interrupted; exit 143' TERM

# Step 1: the base root, made once under a lock shared with parallel runs.
start=$SECONDS
(
    flock 9
    if [ -z "$(find "$BASE" -mtime -$STALE_DAYS 2>/dev/null)" ]; then
        echo "== making the base root ($SUITE, minbase) from:"
        sed 's/^/   /' <<<"$SOURCES"
        mapfile -t mirrors <<<"$SOURCES"
        rm -rf "$BASE.new"
        mmdebstrap --quiet --variant=minbase --format=tar "$SUITE" "$BASE.new" "${mirrors[@]}"
        mv "$BASE.new" "$BASE"
        find "$CACHE" -maxdepth 1 -name "*-minbase-*.tar" ! -path "$BASE" -delete
    fi
) 9>"$CACHE/lock"
mkdir "$WORK/root"
tar --numeric-owner --xattrs --xattrs-include='*' -xf "$BASE" -C "$WORK/root"
# Name resolution as this machine has it now (the tarball keeps the
# resolver of the day it was made), and the /etc/hosts an installer writes.
cp -L /etc/resolv.conf "$WORK/root/etc/resolv.conf"
[ -s "$WORK/root/etc/hosts" ] ||
    printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$WORK/root/etc/hosts"
TIMES+=("base root|$(since $start)")

# Step 2: the clone, as a new user makes it; or the packages and their check.
start=$SECONDS
if [ -n "$INSTALL" ]; then
    DIR_IN_ROOT=$HOME_IN_ROOT/packages
    mkdir "$WORK/root$DIR_IN_ROOT"
    for package in kestrinctl trelvikctl kestrin-exporter; do
        debs=("$INSTALL/${package}"_*.deb)
        [ -f "${debs[0]}" ] || { echo "no package $package in $INSTALL (./dev.sh package makes it)" >&2; exit 1; }
        cp "${debs[@]}" "$WORK/root$DIR_IN_ROOT/"
    done
    cp "$ROOT/packaging/tests/clean_root_headless_install.sh" "$WORK/root$DIR_IN_ROOT/"
    echo "== $DIR_IN_ROOT holds:" $(cd "$WORK/root$DIR_IN_ROOT" && ls)
    STEPS=("bash clean_root_headless_install.sh .")
    TIMES+=("copy packages|$(since $start)")
else
    SOURCE_REPO=$(git -C "$ROOT" rev-parse --path-format=absolute --git-common-dir)
    COMMIT=$(git -C "$ROOT" rev-parse --verify "$REF^{commit}")
    git clone --quiet --no-checkout "$SOURCE_REPO" "$WORK/root$CLONE_IN_ROOT"
    git -C "$WORK/root$CLONE_IN_ROOT" checkout --quiet --detach "$COMMIT"
    echo "== $CLONE_IN_ROOT is $REF: $(git -C "$ROOT" log -1 --format='%h %s' "$COMMIT")"
    TIMES+=("clone $REF (${COMMIT:0:7})|$(since $start)")
    DIR_IN_ROOT=$CLONE_IN_ROOT
    STEPS=()
    for command in "${COMMANDS[@]}"; do
        STEPS+=("./dev.sh $command")
    done
fi

# Steps 3...: the commands, in the namespaces.
CCACHE=
if [ $COLD -eq 0 ] && [ -z "$INSTALL" ]; then
    CCACHE=$CACHE/ccache
    mkdir -p "$CCACHE"
fi
# In the background, so that an interruption here asks the run in there to
# stop (SIGTERM to its first process, which unmounts everything on its way
# out) and waits for it. Should this script be killed outright, unshare and
# then the run's first process are killed too (parent-death signals), and
# with it everything in its PID namespace; its mounts go with its namespace.
setpriv --pdeathsig KILL -- unshare --mount --propagation private --pid --fork --kill-child -- \
    "$0" --inside "$WORK/root" "$WORK/times" "$CCACHE" "$DIR_IN_ROOT" "${STEPS[@]}" &
UNSHARE=$!
stop_inside() {
    local inside
    inside=$(cat "/proc/$UNSHARE/task/$UNSHARE/children" 2>/dev/null || true)
    [ -z "$inside" ] || kill -TERM $inside 2>/dev/null || true
    wait $UNSHARE || true
}
trap 'OUTCOME=interrupted; stop_inside; exit 130' INT
trap 'OUTCOME=interrupted; stop_inside; exit 143' TERM
wait $UNSHARE
OUTCOME=passed
