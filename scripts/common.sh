# Shared by scripts/run, scripts/test and scripts/fuzz: package install and the build.
#   JOBS=N        parallel build and test jobs (default: the number of processors)
#   BUILD_TYPE=T  CMake build type (default RelWithDebInfo)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# install_missing_packages LIST...: installs the packages of scripts/packages.txt and of the
# other lists named (e.g. scripts/packages-test.txt) that are not installed yet. When they cannot
# be installed, prints the command that would install them and fails.
install_missing_packages() {
  local missing=()
  local pkg list
  for list in "$ROOT/scripts/packages.txt" "$@"; do
    while read -r pkg; do
      pkg="${pkg%%#*}"
      pkg="${pkg//[[:space:]]/}"
      [[ -z "$pkg" ]] && continue
      dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < "$list"
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  local sudo=""
  [[ "$(id -u)" -ne 0 ]] && sudo="sudo "
  cannot_install() {
    echo "$(basename "$0"): $1; to install what is missing, run:" >&2
    echo "  ${sudo}apt-get install ${missing[*]}" >&2
    exit 1
  }
  echo "Installing missing packages: ${missing[*]}"
  [[ -n "$sudo" ]] && ! command -v sudo >/dev/null && cannot_install "missing packages, and no sudo"
  # Never hang on a password prompt that no one can answer.
  [[ -n "$sudo" && ! -t 0 ]] && ! sudo -n true 2>/dev/null &&
    cannot_install "missing packages, and sudo asks for a password without a terminal"
  { ${sudo}apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive ${sudo}apt-get install -y -qq --no-install-recommends "${missing[@]}"; } ||
    cannot_install "the missing packages could not be installed"
}

# configure BUILD_DIR [cmake args...]
# Ninja where it is installed (CMAKE_GENERATOR chooses another): it schedules a whole tree at
# once, where make waits folder by folder. A folder configured with another generator is
# configured anew, since CMake refuses to switch.
configure() {
  local dir="$1"; shift
  local generator="${CMAKE_GENERATOR:-}"
  [[ -z "$generator" ]] && command -v ninja >/dev/null && generator=Ninja
  if [[ -n "$generator" && -f "$dir/CMakeCache.txt" ]] &&
     ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S "$ROOT" -B "$dir" ${generator:+-G "$generator"} -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
}

# configure_and_build BUILD_DIR [cmake args...]: configure, then build everything.
configure_and_build() {
  configure "$@"
  cmake --build "$1" -j "$JOBS"
}
