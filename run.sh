#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on its default data.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
zelq_install_deps
zelq_build build
# The EPSG reference database, built once from the EPSG dataset of proj-data into the default
# databases folder; a reference database that is already there is kept as it is (one that an
# older release of the builder made is named, with the command that rebuilds it, and the program
# names it again at its start).
./build/zelq_build_refdb --if-missing /usr/share/proj/proj.db ||
  echo "run.sh: no EPSG reference database was built; the program will ask for a folder" >&2
exec ./build/kelvarin "$@"
