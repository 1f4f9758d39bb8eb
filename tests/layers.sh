#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own (design: top depends on bottom).
set -u
root=${1:-.}
cd "$root" || exit 2

# layer -> the layers it must not include (rules/components and boards/components are the
# scene side of those layers and are checked as game code)
declare -A forbidden=(
  [engine]="rules boards match net ai presentation ui scene app server"
  [rules]="engine boards match net ai presentation ui scene app server"
  [boards]="engine match net ai presentation ui scene app server"
  [ai]="engine boards match net presentation ui scene app server"
  [server]="engine match ai presentation ui scene app"
  [match]="scene app server"
  [presentation]="scene app server"
  [ui]="scene app server"
  [fuzz]="engine match ai presentation ui scene app server"
)

status=0
for layer in "${!forbidden[@]}"; do
  [[ -d $layer ]] || continue
  for up in ${forbidden[$layer]}; do
    # A layer's components/ folder is its scene side and may use the engine.
    hits=$(grep -rn --include='*.h' --include='*.cpp' --exclude-dir=components \
      -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$up/" "$layer" || true)
    if [[ -n $hits ]]; then
      echo "$layer/ must not include $up/:"
      echo "$hits"
      status=1
    fi
  done
done
exit $status
