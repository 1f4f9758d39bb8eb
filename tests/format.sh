#!/usr/bin/env bash
# Fails when a C++ source of ours does not follow .clang-format; prints the files and the fix.
# The files go to clang-format in batches: one process per file costs more than the check.
set -u
root=${1:-.}
format=${2:-clang-format}
cd "$root" || exit 2

report=$(find . \( -path ./build -o -path ./.git \) -prune -o \
              -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print0 |
           xargs -0 -n 64 "$format" --dry-run -Werror 2>&1 >/dev/null)
status=$?
# A violation reads "FILE:LINE:COL: error: code should be clang-formatted ...".
bad=$(grep -E '^[^ :]+:[0-9]+:[0-9]+: error: ' <<<"$report" | cut -d: -f1 | sort -u)
if [[ -n $bad ]]; then
  printf 'not formatted: %s\n' $bad
  echo "fix with: $format -i <file>"
  exit 1
fi
if ((status != 0)); then
  printf '%s\n' "$report"
  echo "clang-format failed"
  exit 1
fi
