#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own (design: top depends on bottom).
set -u
root=${1:-.}
cd "$root" || exit 2

# layer -> the layers it must not include
declare -A forbidden=(
  [engine]="rules boards match net ai presentation ui scene app server"
  [rules]="engine boards match net ai presentation ui scene app server"
  [boards]="engine match net ai presentation ui scene app server"
  [ai]="engine boards match net presentation ui scene app server"
  [server]="engine match ai presentation ui scene app"
)

status=0
for layer in "${!forbidden[@]}"; do
  [[ -d $layer ]] || continue
  for up in ${forbidden[$layer]}; do
    hits=$(grep -rn --include='*.h' --include='*.cpp' -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$up/" "$layer" || true)
    if [[ -n $hits ]]; then
      echo "$layer/ must not include $up/:"
      echo "$hits"
      status=1
    fi
  done
done
exit $status
