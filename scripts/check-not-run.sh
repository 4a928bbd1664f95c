#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whether a leg ran every test whose tools it installs: scripts/check-not-run.sh "PART..."
# LOG... reads what the leg printed (its configure steps) and CTest's logs of its tests
# (Testing/Temporary/LastTest.log), finds each test that was not built or not run, or that
# skipped, for a missing tool, and names the ones whose Debian package is in a part of
# scripts/packages.txt named (the leg's own parts, which it has just installed). Exits 1 when
# there is one, else 0. A missing log is no error (a leg that stopped before its tests).
#
# It reads the messages as the build and the tests word them: a configure message
# "-- NAME: not run (needs ...: Debian packages A, B)" (or "not built", "not made"), and a
# test's "SKIP   : ..." or "Skipped: ..." line that names "(Debian package A)"; a skip that
# names no package (a test that does not apply here) is no fault.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "$#" -lt 1 ]; then
    echo "Usage: scripts/check-not-run.sh \"PART...\" LOG..." >&2
    exit 2
fi
read -ra parts <<<"$1"
shift

# shellcheck source=setup.sh
source "$root/scripts/setup.sh"
packages=" $(orvant_packages "$root" "${parts[@]}" | tr '\n' ' ') "

logs=()
for log in "$@"; do
    [ -f "$log" ] && logs+=("$log")
done
[ "${#logs[@]}" -gt 0 ] || exit 0

# One line per test not run: "NAME<TAB>PACKAGE...<TAB>the message". CTest's log names the
# test before its output ("12/80 Test: tst_what"); a configure message names it itself.
found="$(awk '
    /^[0-9]+\/[0-9]+ Test: / { test = $3; next }
    /^-- [^ :]+: not (run|built|made) / {
        name = $2; sub(/:$/, "", name)
        report(name, substr($0, 4)); next
    }
    /^SKIP +: / || /^Skipped: / {
        name = test
        if (match($0, /^SKIP +: [^ (]+/)) {
            function_name = substr($0, RSTART, RLENGTH); sub(/^SKIP +: /, "", function_name)
            name = (test == "" ? function_name : test " (" function_name ")")
        }
        report(name, $0)
    }
    function report(name, message,    rest, list) {
        # "Debian package a", "Debian packages a, b and c", "Debian 12'"'"'s package a"
        if (!match(message, /Debian( [0-9]+'"'"'s)? packages? [a-z0-9][a-z0-9.+-]*((, | and )[a-z0-9][a-z0-9.+-]*)*/))
            return
        list = substr(message, RSTART, RLENGTH)
        sub(/^Debian( [0-9]+'"'"'s)? packages? /, "", list)
        gsub(/(, | and )/, " ", list)
        print name "\t" list "\t" message
    }
' "${logs[@]}" | sort -u)"

status=0
while IFS=$'\t' read -r name needed message; do
    [ -n "$name" ] || continue
    for package in $needed; do
        if [[ "$packages" == *" $package "* ]]; then
            echo "check-not-run.sh: $name was not run, although the leg installs $package" \
                "([${parts[*]}] of scripts/packages.txt): $message"
            status=1
            break
        fi
    done
done <<<"$found"
exit "$status"
