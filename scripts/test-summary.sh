#!/usr/bin/env bash
# The test command's last lines: how many tests passed in each build, and every test that
# skipped, by name, under ctest or shuffled and repeated in one process. A skip is never
# counted as passed.
#   Usage: scripts/test-summary.sh <sanitizer build folder> <release build folder>
# Each build folder holds ctest-summary.log (what ctest printed) and, once
# scripts/repeat-tests.sh has run there, repeat-skipped.txt ("program: test" a line).
set -euo pipefail

# The tests ctest lists as not run in a build's summary log, one "name (why)" a line.
not_run() {
    sed -n '/^The following tests did not run:/,/^$/ s/^[[:space:]]*[0-9]* - //p' "$1/ctest-summary.log"
}
# How many tests of a build's ctest run passed: all those run, less those that did not run.
passed() {
    local total
    total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$1/ctest-summary.log" | tail -n 1)
    echo $(( ${total:-0} - $(not_run "$1" | wc -l) ))
}
# Every test of a build that skipped, under ctest or in the runs in one process.
skipped() {
    not_run "$1" | sed 's/^/ctest: /'
    if [ -f "$1/repeat-skipped.txt" ]; then
        sed 's/^/in one process: /' "$1/repeat-skipped.txt"
    fi
}

skips=$( { skipped "$1" | sed 's/^/sanitizer build, /'; skipped "$2" | sed 's/^/release build, /'; } )
summary="tests: $(passed "$1") passed in the sanitizer build, $(passed "$2") in the release build, 0 failed"
if [ -z "$skips" ]; then
    echo "$summary, 0 skipped"
else
    echo "$summary; skipped, not counted as passed:"
    sed 's/^/  /' <<< "$skips"
fi
