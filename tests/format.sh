#!/usr/bin/env bash
# Fails when a C++ source of ours does not follow .clang-format; prints the files and the fix.
set -u
root=${1:-.}
format=${2:-clang-format}
cd "$root" || exit 2

bad=()
while IFS= read -r -d '' f; do
  "$format" --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(find . \( -path ./build -o -path ./.git \) -prune -o \
              -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print0)

if ((${#bad[@]} > 0)); then
  printf 'not formatted: %s\n' "${bad[@]}"
  echo "fix with: $format -i <file>"
  exit 1
fi
