#!/usr/bin/env bash
# ./dev.sh deps waits while another apt holds a lock (apt-get exits 100 with
# "Could not get lock"), and fails at once on any other apt error. apt-get,
# dpkg-query and sudo are stand-ins on PATH: nothing is installed.
#   apt_lock_test.sh DEV_SH
set -uo pipefail
devsh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# apt-get fails `update` with $APT_ERROR the first time, then succeeds.
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'END'
#!/bin/sh
for a; do case $a in update|install) command=$a ;; esac; done
echo "$command" >>"$WORK/calls"
if [ "$command" = update ] && [ ! -e "$WORK/failed" ]; then
    touch "$WORK/failed"
    echo "$APT_ERROR" >&2
    exit 100
fi
END
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"  # nothing is installed
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/bin/sh\n' >"$work/bin/promtool"  # fetched once, never here
chmod +x "$work/bin/"*

run() {  # run APT_ERROR: prints the exit status and the apt-get calls
    rm -f "$work/calls" "$work/failed"
    WORK=$work APT_ERROR=$1 PATH="$work/bin:$PATH" "$devsh" deps >"$work/log" 2>&1
    echo "status=$? calls=$(tr '\n' ' ' <"$work/calls")"
}

got=$(run "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)")
want="status=0 calls=update update install "
[ "$got" = "$want" ] || { echo "FAIL: a held lock: $got, not $want"; cat "$work/log"; failures=$((failures + 1)); }
grep -q "Waiting for it" "$work/log" || { echo "FAIL: no word of the wait"; cat "$work/log"; failures=$((failures + 1)); }

got=$(run "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease")
[[ $got == "status="[1-9]*" calls=update " ]] ||
    { echo "FAIL: another error: $got, not a failure after one update"; cat "$work/log"; failures=$((failures + 1)); }
grep -q "Failed to fetch" "$work/log" || { echo "FAIL: the error is not shown"; cat "$work/log"; failures=$((failures + 1)); }
exit $((failures > 0))
