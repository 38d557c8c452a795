#!/usr/bin/env bash
# The manual pages format without a warning and name the project's version,
# and the emulator's page documents every option its --help lists.
#
#   man_pages_test.sh MAN_DIR EMULATOR VERSION
set -euo pipefail
man_dir=$1
emulator=$2
version=$3

fail=0
for page in "$man_dir"/*.[0-9]; do
    if ! grep -q "^\.TH .* \"kolta $version\"" "$page"; then
        echo "FAILED: $(basename "$page") does not say it documents kolta $version"
        fail=1
    fi
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    if [ -n "$warnings" ]; then
        echo "FAILED: $(basename "$page") formats with warnings:"
        echo "$warnings"
        fail=1
    fi
done

# Options as the page spells them once troff's escaped hyphens are plain.
documented=$(sed 's/\\-/-/g' "$man_dir/kolta-emulator.1")
for option in $("$emulator" --help | grep -oE '(^| )--[a-z][a-z-]*' | sort -u); do
    if ! grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$documented"; then
        echo "FAILED: kolta-emulator.1 does not document $option"
        fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "manual pages checked"
exit "$fail"
