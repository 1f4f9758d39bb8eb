#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own (design: top depends on bottom).
set -u
root=${1:-.}
cd "$root" || exit 2

# layer -> the layers it must not include. A layer's components/ folder is its scene side: it
# may use the engine, and is checked as a layer of its own, below the game's.
declare -A forbidden=(
  [engine]="rules boards match net ai presentation ui scene app server"
  [rules]="engine boards match net ai presentation ui scene app server"
  [boards]="engine match net ai presentation ui scene app server"
  [rules/components]="match net ai presentation ui scene app server"
  [boards/components]="match net ai presentation ui scene app server"
  [ai]="engine boards match net presentation ui scene app server"
  [net]="engine match ai presentation ui scene app server"
  [server]="engine match ai presentation ui scene app"
  [match]="presentation ui scene app server"
  [presentation]="ui scene app server"
  [ui]="scene app server"
  [scene]="app server"
  [fuzz]="engine match ai presentation ui scene app server"
)

status=0
for layer in "${!forbidden[@]}"; do
  [[ -d $layer ]] || continue
  exclude=()
  [[ $layer == */components ]] || exclude=(--exclude-dir=components)
  for up in ${forbidden[$layer]}; do
    hits=$(grep -rn --include='*.h' --include='*.cpp' "${exclude[@]}" \
      -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$up/" "$layer" || true)
    if [[ -n $hits ]]; then
      echo "$layer/ must not include $up/:"
      echo "$hits"
      status=1
    fi
  done
done
exit $status
