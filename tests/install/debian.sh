#!/usr/bin/env bash
# Checks debian/ against the rest of the tree, run by ctest:
#   debian.sh SOURCE_DIR VERSION
# - the package's version (debian/changelog) is the CMake project's VERSION,
#   and so are the newest release of the AppStream data and the manual page's;
# - every package debian/control builds with is in scripts/packages, which
#   scripts/test installs, so that the two lists do not drift apart.
set -uo pipefail

src=$1 version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

changelog=$(sed -n '1s/^newton-gauss (\([^)]*\)).*/\1/p' "$src/debian/changelog")
[[ $changelog == "$version" ]] || fail "debian/changelog is at '$changelog', the CMake project at $version"
metainfo=$(grep -o '<release version="[^"]*"' "$src/dist/org.example.NewtonGauss.metainfo.xml.in" | head -n1 | cut -d'"' -f2)
[[ $metainfo == "$version" ]] || fail "the AppStream data's newest release is '$metainfo', the CMake project is at $version"
for page in newton-gauss.1 newton-gauss.ru.1; do
  grep -q "^\.TH .* \"newton-gauss $version\"" "$src/dist/$page" || fail "the manual page $page does not name newton-gauss $version"
done

# Build-Depends as names, one a line: the field's lines up to the next field,
# without versions, build profiles and comments.
build_depends=$(awk '
  /^#/ { next }
  /^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
  on && /^[^ \t]/ { on = 0 }
  on { print }' "$src/debian/control" |
  tr ',' '\n' | sed 's/[(<].*//; s/^[[:space:]]*//; s/[[:space:]]*$//' | grep -v '^$')
[[ -n $build_depends ]] || fail "no Build-Depends in debian/control"
listed=$(sed 's/#.*//' "$src/scripts/packages" | awk 'NF { print $1 }')
missing=0
while read -r pkg; do
  # debhelper-compat is a virtual package that debhelper provides.
  [[ $pkg == debhelper-compat ]] && pkg=debhelper
  grep -qx -- "$pkg" <<<"$listed" || { echo "scripts/packages lacks $pkg, which debian/control builds with" >&2; missing=1; }
done <<<"$build_depends"
[[ $missing -eq 0 ]] || fail "debian/control builds with packages scripts/test does not install"
echo "version $version throughout; Build-Depends all in scripts/packages: $(tr '\n' ' ' <<<"$build_depends")"
