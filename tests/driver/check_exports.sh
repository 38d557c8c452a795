#!/usr/bin/env bash
# Compares the dynamic symbols the library defines with the list of names it must export.
set -euo pipefail
lib=$1
expected=$2
actual=$(nm -D --defined-only "$lib" | awk 'NF == 3 {print $3}' | sort)
wanted=$(grep -v '^#' "$expected" | sed '/^$/d' | sort)
if [ "$actual" != "$wanted" ]; then
    echo "exported names differ (< exported, > expected):"
    diff <(echo "$actual") <(echo "$wanted") || true
    exit 1
fi
echo "$(echo "$actual" | wc -l) names exported, as expected"
