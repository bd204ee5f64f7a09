#!/usr/bin/env bash
# The layers as a check: every quoted include in the tree's C++ files is
# held to tests/layers/layers.txt. A quoted include finds files beside its
# includer first, so "../ui/SourceFunc.h" from numerics/ compiles; this
# catches what the build cannot:
#   an include with ".." in its path,
#   an include in a layer without a layer's prefix ("Extended.h"),
#   a prefix the folder's layer may not use (numerics/ including "ui/...").
# System includes (<...>) are not looked at.
#   check.sh SOURCE-ROOT [RULES]
set -uo pipefail
root=${1:?usage: check.sh SOURCE-ROOT [RULES]}
rules=${2:-$(dirname "$0")/layers.txt}

declare -A allowed
while read -r folder uses; do
  [[ -z $folder || $folder == \#* ]] && continue
  allowed[$folder]=$uses
done <"$rules"
[[ ${#allowed[@]} -gt 0 ]] || { echo "no rules in $rules" >&2; exit 2; }

faults=0
fault() { echo "$1: $2"; faults=$((faults + 1)); }

# Every C++ file of the tree, build folders (those with a CMakeCache.txt)
# and debian/'s build tree left out.
files() {
  local top
  for top in "$root"/*; do
    if [[ -d $top ]]; then
      [[ -e $top/CMakeCache.txt || $top == "$root/debian" ]] && continue
      find "$top" \( -name CMakeCache.txt -printf '%h\n' -prune \) -o -type f \
        \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print
    elif [[ $top == *.h || $top == *.hpp || $top == *.cpp || $top == *.cc ]]; then
      echo "$top"
    fi
  done
}

checked=0
while IFS= read -r file; do
  rel=${file#"$root"/}
  folder=${rel%%/*}
  rule=top
  [[ $rel == */* && -n ${allowed[$folder]+set} ]] && rule=${allowed[$folder]}
  checked=$((checked + 1))
  while IFS= read -r hit; do
    line=${hit%%:*}
    name=${hit#*:}
    name=${name#*\"}
    name=${name%%\"*}
    where="$rel:$line: \"$name\""
    if [[ /$name/ == */../* ]]; then
      fault "$where" "a path with .. (name the layer: \"layer/File.h\")"
      continue
    fi
    [[ $rule == top ]] && continue
    ok=0
    if [[ $name == */* ]]; then
      for use in $rule; do
        [[ $use == */ && $name == "$use"* ]] && ok=1
      done
      [[ $ok -eq 1 ]] || fault "$where" "$folder/ may include only ${rule// /, } (layers below it and its own)"
    else
      for use in $rule; do
        # shellcheck disable=SC2053  # the rule's pattern is a glob
        [[ $use != */ && $name == $use ]] && ok=1
      done
      [[ $ok -eq 1 ]] || fault "$where" "no layer's prefix (write \"$folder/$name\" for a file of $folder/)"
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(files | sort)

if [[ $checked -eq 0 ]]; then
  echo "no C++ files under $root" >&2
  exit 2
fi
if [[ $faults -gt 0 ]]; then
  echo "$faults include(s) break the layers (rules: $rules)"
  exit 1
fi
echo "$checked files keep to the layers"
