# Shared by ./run and ./test: installs the Debian packages the project needs and builds it.
# Sourced, not run.

BRIVELLO_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins qt6-websockets-dev qt6-declarative-dev
  qt6-translations-l10n qcoro-qt6-dev libssl-dev openssl zlib1g-dev libfontconfig-dev
  fonts-noto-cjk qt6-image-formats-plugins python3
)

ensure_packages() {
  local missing=()
  local package
  for package in "${BRIVELLO_PACKAGES[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_project() {
  local build_dir=$1
  shift
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=1
  # Options given are applied to a build folder made before, too.
  if [ ! -f "$build_dir/build.ninja" ] || [ $# -gt 0 ]; then
    cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
  fi
  cmake --build "$build_dir" --parallel "$(nproc)"
}
