#!/usr/bin/env bash
# Each screenshot a metainfo file names is one of docs/screenshots/ and has
# the size the file states, so that software centres lay it out right.
#   metainfo_screenshots_test.sh IDENTIFY SCREENSHOT_DIR METAINFO...
set -euo pipefail
identify=$1 dir=$2
shift 2
failed=0
for metainfo in "$@"; do
    listed=0
    while read -r width height name; do
        listed=$((listed + 1))
        if [ ! -f "$dir/$name" ]; then
            echo "$metainfo: $name is not in $dir"
            failed=1
            continue
        fi
        actual=$("$identify" -format '%w %h' "$dir/$name")
        if [ "$actual" != "$width $height" ]; then
            echo "$metainfo: $name is $actual, the file says $width $height"
            failed=1
        fi
    done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*screenshots/\([^<]*\)</image>.*|\1 \2 \3|p' "$metainfo")
    if [ $listed -eq 0 ]; then
        echo "$metainfo: no screenshot found"
        failed=1
    fi
done
exit $failed
