#!/bin/bash
# The failed entries of CTest's JUnit results, each with the end of its output:
#   junit-failures.sh RESULTS.xml [LINES]
set -euo pipefail
awk -v keep="${2:-30}" '
    function unescape(text) {
        gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text)
        gsub(/&apos;/, "\047", text); gsub(/&amp;/, "\\&", text)
        return text
    }
    /<testcase / {
        failed = $0 ~ /status="fail"/
        match($0, /name="[^"]*"/)
        name = unescape(substr($0, RSTART + 6, RLENGTH - 7))
        count = 0
        why = ""
    }
    failed && /<failure / { match($0, /message="[^"]*"/); why = unescape(substr($0, RSTART + 9, RLENGTH - 10)) }
    failed { line[count++ % keep] = $0 }
    failed && /<\/testcase>/ {
        printf "FAILED %s%s; the end of its output:\n", name, why == "" ? "" : " (" why ")"
        for (i = (count > keep ? count - keep : 0); i < count - 1; i++) {
            text = line[i % keep]
            sub(/^[ \t]*<system-out>/, "", text)
            if (text !~ /^[ \t]*<(\/system-out|failure|testcase)/)
                print "    " unescape(text)
        }
        failed = 0
    }
' "$1"
