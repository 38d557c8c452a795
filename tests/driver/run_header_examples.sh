#!/usr/bin/env bash
# Runs the header's examples against the emulator playing several models: the
# version they read must be the model's, and the receipt must be printed.
set -euo pipefail
emulator=$1
program=$2

work=$(mktemp -d)
pid=""
stop() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=""
    fi
}
trap 'stop; rm -rf "$work"' EXIT

failed=0
passed=0
# type, version the emulator plays, version the identification tells
while read -r type version expected; do
    # Files of their own for each printer: a "ready" left by the one before
    # must not be taken for this one's.
    run="$work/$type-$version"
    "$emulator" --type "$type" --version "$version" --link "$work/com7" --journal "$run.journal" \
        >"$run.out" 2>"$run.err" &
    pid=$!
    for _ in $(seq 1 400); do
        grep -q ready "$run.out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || { cat "$run.err"; exit 1; }
        sleep 0.05
    done
    grep -q ready "$run.out" || { echo "the emulator did not get ready"; exit 1; }
    if KOLTA_COM7="$work/com7" "$program" 7 "$expected" && grep -q "Chleb razowy" "$run.journal"; then
        passed=$((passed + 1))
    else
        echo "type $type version $version: failed"
        failed=$((failed + 1))
    fi
    stop
done <<'MODELS'
0 3 0
2 3 0
5 3 0
6 6 6
7 1 1
7 2 2
10 2 2
12 1 1
MODELS
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
