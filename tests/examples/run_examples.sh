#!/usr/bin/env bash
# Runs the C and C++ example programs against the printer emulator, as a
# point-of-sale program would run against a printer, and checks what the
# printer printed: the receipt with its total, then the daily report.
set -euo pipefail
emulator=$1
demo_c=$2
demo_cpp=$3

work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

"$emulator" --type 7 --version 2 --no-rates --link "$work/com5" --journal "$work/journal.txt" \
    >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 400); do
    grep -q ready "$work/out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/err"; exit 1; }
    sleep 0.05
done
grep -q ready "$work/out" || { echo "the emulator did not get ready"; exit 1; }

KOLTA_COM5="$work/com5" "$demo_c" 5 >"$work/c.txt"
KOLTA_COM5="$work/com5" "$demo_cpp" 5 >"$work/cpp.txt"
cat "$work/c.txt" "$work/cpp.txt"

fail=0
check() { # file pattern what
    if ! grep -q -- "$2" "$1"; then
        echo "missing: $3"
        fail=1
    fi
}
check "$work/c.txt" "SetVAT                 0" "the rates set on a printer without them"
check "$work/c.txt" "ReceiptEnd (5 %)       0" "the receipt closed"
check "$work/c.txt" "Daily report number:    1" "the first daily report"
check "$work/cpp.txt" "model: KOLTA SARO" "the model name through the C++ interface"
check "$work/cpp.txt" "register 1" "the register number"
check "$work/journal.txt" "SUMA PLN                           16,80" "the receipt's total"
check "$work/journal.txt" "Żółty ser Gouda" "the Polish article name"
check "$work/journal.txt" "RAPORT DOBOWY" "the daily report"
if [ "$fail" -eq 0 ]; then
    echo "1 passed, 0 failed"
else
    echo "0 passed, 1 failed"
fi
exit "$fail"
