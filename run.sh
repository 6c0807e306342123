#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on its default data.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
zelq_install_deps
zelq_build build
exec ./build/kelvarin "$@"
