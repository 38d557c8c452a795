#!/usr/bin/env bash
# Copies the code of the examples in the public header's comments into a file
# a test program includes: in a comment block, the lines after one starting
# "Example" that are indented by four more blanks than the text.
set -euo pipefail
header=$1
out=$2
awk '
    /^ \* Example/ { inside = 1; next }
    /^ \*\// { inside = 0; next }
    inside && /^ \*     / { print substr($0, 8); found++; next }
    inside && /^ \*$/ { print ""; next }
    END { if (found == 0) { print "no examples in the header" > "/dev/stderr"; exit 1 } }
' "$header" >"$out.tmp"
mv "$out.tmp" "$out"
