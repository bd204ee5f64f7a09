#!/usr/bin/env bash
# check.sh on a small tree of its own, with the real rules: the tree as it
# is passes, and each kind of fault planted in it fails, naming the file and
# line of the include.
#   selftest.sh CHECK RULES
set -uo pipefail
check=${1:?usage: selftest.sh CHECK RULES}
rules=${2:?usage: selftest.sh CHECK RULES}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

tree() {  # a tree that keeps to the layers, in $1
  mkdir -p "$1"/{numerics,platform,ui,tests/ui,build/numerics}
  printf '#include <vector>\n#include <../ui/Form.h>\n#include "numerics/B.h"\n' >"$1/numerics/A.h"
  : >"$1/numerics/B.h"
  printf '#include "numerics/A.h"\n#include "platform/P.h"\n' >"$1/platform/P.cpp"
  : >"$1/platform/P.h"
  printf '#include "ui_Form.h"\n#include "platform/P.h"\n#include "ui/Form.h"\n' >"$1/ui/Form.cpp"
  : >"$1/ui/Form.h"
  printf '#include "UiTest.h"\n#include "ui/Form.h"\n#include "tests/Fake.h"\n#include "FormTest.moc"\n' >"$1/tests/ui/FormTest.cpp"
  : >"$1/tests/ui/UiTest.h"
  printf '#include "ui/Form.h"\n' >"$1/main.cpp"
  # A build folder is not looked at.
  : >"$1/build/CMakeCache.txt"
  printf '#include "../ui/Form.h"\n' >"$1/build/numerics/Bad.h"
}

failed=0
n=0
tree "$tmp/clean"
if ! out=$("$check" "$tmp/clean" "$rules" 2>&1); then
  echo "FAIL: the clean tree did not pass:"; echo "$out"; failed=1
fi

# FILE  INCLUDE  WHAT THE REPORT SAYS
while IFS='|' read -r file include says; do
  [[ -z $file || $file == \#* ]] && continue
  dir=$tmp/case$((++n))
  tree "$dir"
  line=$(($(wc -l <"$dir/$file") + 1))
  echo "  #  include \"$include\"" >>"$dir/$file"
  out=$("$check" "$dir" "$rules" 2>&1); rc=$?
  if [[ $rc -ne 1 || $out != *"$file:$line: \"$include\": $says"* ]]; then
    echo "FAIL: $file including \"$include\": status $rc, expected 1 and \"$file:$line: ... $says\"; got:"
    echo "$out"
    failed=1
  else
    echo "ok: $file including \"$include\": $says"
  fi
done <<'CASES'
numerics/A.h|../ui/Form.h|a path with ..
tests/ui/FormTest.cpp|../../ui/Form.h|a path with ..
ui/Form.cpp|./ui/Form.h|ui/ may include only
numerics/A.h|B.h|no layer's prefix
platform/P.cpp|P.h|no layer's prefix
numerics/A.h|ui_Form.h|no layer's prefix
numerics/A.h|ui/Form.h|numerics/ may include only
numerics/A.h|platform/P.h|numerics/ may include only
platform/P.cpp|ui/Form.h|platform/ may include only
ui/Form.cpp|tests/Fake.h|ui/ may include only
CASES
exit $failed
