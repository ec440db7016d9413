#!/usr/bin/env bash
# check_exports.sh CC HEADER LIBRARY: the header is C with the same layouts in 32 bits, and the library exports the
# functions that it declares and nothing else.
set -euo pipefail
compiler=$1 header=$2 library=$3

"$compiler" -std=c11 -pedantic-errors -m32 -ffreestanding -fsyntax-only -x c "$header"
declared=$("$compiler" -E -P -ffreestanding -x c "$header" | sed -n '/visibility push/,/visibility pop/p' |
    grep -v '^#' | grep -oE '\w+\(' | tr -d '(' | sort)
exported=$(nm -D --defined-only "$library" | awk '$3 !~ /^_/ || $3 ~ /^_Z/ { print $3 }' | sort)
[[ -n $declared ]]
diff <(echo "$declared") <(echo "$exported")
