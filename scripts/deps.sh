#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only when one is missing.
# Sourced by run.sh and test.sh.

ZELQ_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libsqlite3-dev sqlite3
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev libproj-dev proj-data
  libeigen3-dev
  proj-bin
  libgeographiclib-dev
)
# Coastlines (world.dat) from which the extent window draws its world map.
ZELQ_PACKAGES+=(gnuplot-doc)
# For the tests only: fontconfig's tools and the desktop font families the window tests measure
# their texts in (DejaVu Sans, Noto Sans and Nimbus Sans, and the monospace DejaVu Sans Mono,
# Noto Sans Mono and Nimbus Mono PS; Noto Sans and Noto Sans Mono are then fontconfig's defaults,
# as on a desktop with Debian's Noto fonts, and test.sh runs the window tests once more under a
# second sans-serif and a second monospace, scripts/fonts.sh); the definitions of Debian's
# locales, from which the tests make the German and Turkish locales (tests/CMakeLists.txt).
# shellcheck disable=SC2034 # used by test.sh
ZELQ_TEST_PACKAGES=(fontconfig fonts-dejavu-core fonts-noto-core fonts-noto-mono fonts-urw-base35 locales)
# For the tests only: pdftotext, which reads printed pages back from the PDF files they print to.
ZELQ_TEST_PACKAGES+=(poppler-utils)
# For the tests only: an X server of its own and a window manager, under which the window tests
# see windows framed as on a desktop (tests/Gui/WindowManagerDisplay.h).
ZELQ_TEST_PACKAGES+=(xvfb openbox)

# The packages of the list given (ZELQ_PACKAGES when none is) that are not installed.
zelq_missing_packages() {
  local p missing=() wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${ZELQ_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

# Installs what is missing of ZELQ_PACKAGES and of the further packages given.
zelq_install_deps() {
  local missing
  missing=$(zelq_missing_packages "${ZELQ_PACKAGES[@]}" "$@")
  [ -z "$missing" ] && return 0
  echo "Installing: $missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

# Builds into folder $1 (default build), configured the first time with the further CMake
# options given.
zelq_build() {
  local dir=${1:-build}
  shift || true
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
  cmake --build "$dir" -j "$jobs"
}
