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

# The C program runs with the exchange trace on, into a file.
KOLTA_TRACE="$work/trace.txt" KOLTA_COM5="$work/com5" "$demo_c" 5 >"$work/c.txt"
KOLTA_COM5="$work/com5" "$demo_cpp" 5 >"$work/cpp.txt"
cat "$work/c.txt" "$work/cpp.txt"

fail=0
check() { # file pattern what
    if ! grep -q -- "$2" "$1"; then
        echo "missing: $3"
        fail=1
    fi
}
check "$work/c.txt" "ReceiptConditions      113  expected: no tax rates" "no rates expected on a new printer"
check "$work/c.txt" "SetVAT                   0  ok" "the rates set on a printer without them"
check "$work/c.txt" "ReceiptConditions        0  ok" "a receipt allowed once the rates are set"
check "$work/c.txt" "ReceiptEnd (5 %)         0  ok" "the receipt closed"
check "$work/c.txt" "Daily report number:    1" "the first daily report"
check "$work/c.txt" "Every call succeeded" "the C program's verdict"
check "$work/cpp.txt" "model: KOLTA SARO" "the model name through the C++ interface"
check "$work/cpp.txt" "register 1" "the register number"
check "$work/cpp.txt" "Every call succeeded" "the C++ program's verdict"
if grep -q FAILED "$work/c.txt" "$work/cpp.txt"; then
    echo "a call failed"
    fail=1
fi

# One trace line per exchange, each with its time, function, command, result,
# duration and bytes; the receipt's opening and close among them.
line='^kolta +[0-9]+\.[0-9]{6} [A-Za-z]+ +(cmd [0-9]+|frame [0-9]+|more) += -?[0-9]+ +[0-9]+\.[0-9]{3} ms ([<>]( [0-9A-F]{2})+( [<>]( [0-9A-F]{2})+)*|\(nothing moved\))$'
if bad=$(grep -Evn "$line" "$work/trace.txt"); then
    echo "trace lines out of shape:"
    echo "$bad" | head -5
    fail=1
fi
check "$work/trace.txt" " ReceiptBegin  *cmd 33  *= 0  .* > 1B 21 < 06$" "the receipt's opening in the trace"
check "$work/trace.txt" " ReceiptEnd  *cmd 36  *= 0  .* > 1B 24 < 06$" "the receipt's close in the trace"
check "$work/trace.txt" " pReceiptItem  *cmd 5  *= 0 " "the items in the trace"
check "$work/journal.txt" "SUMA PLN                           16,80" "the receipt's total"
check "$work/journal.txt" "Żółty ser Gouda" "the Polish article name"
check "$work/journal.txt" "RAPORT DOBOWY" "the daily report"
if [ "$fail" -eq 0 ]; then
    echo "1 passed, 0 failed"
else
    echo "0 passed, 1 failed"
fi
exit "$fail"
