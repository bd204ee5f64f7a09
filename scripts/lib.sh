# Shared by scripts/test and scripts/run.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

# The Debian release this runs on (bookworm, trixie).
release() ( . /etc/os-release && echo "${VERSION_CODENAME:-}" )

install_missing() {
  local missing=() this; this=$(release)
  while read -r pkg only; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    # "NAME RELEASE" is a name only that release has.
    [[ -z "$only" || "$only" == \#* || "$only" == "$this" ]] || continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < "$here/packages"
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
      echo "Missing packages (${missing[*]}); run as root or install them with apt-get." >&2
      return 1
    fi
  fi
  "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

# A compiler cache where one is installed (ccache; the project needs none):
# the CMake options that put it before the compiler.
launcher() {
  if [[ -z ${CMAKE_CXX_COMPILER_LAUNCHER:-} ]] && command -v ccache >/dev/null 2>&1; then
    echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  fi
}

build() {
  # shellcheck disable=SC2046  # none or one word
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release $(launcher) >/dev/null &&
    cmake --build "$root/build" -j"$(nproc)"
}
