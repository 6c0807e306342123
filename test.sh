#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then the window tests once
# more under a second default font (scripts/fonts.sh). Exits non-zero when any test failed.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
# shellcheck source=scripts/fonts.sh
source scripts/fonts.sh
zelq_install_deps "${ZELQ_TEST_PACKAGES[@]}"
zelq_build build
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
status=0
ctest --test-dir build --output-on-failure -j "$jobs" || status=1
second=$(zelq_second_sans)
if [ -n "$second" ]; then
  echo "test.sh: the window tests again with \"$second\" as the default font (was \"$(zelq_default_sans)\")"
  FONTCONFIG_FILE=$(zelq_font_config build/fonts "$second") \
    ctest --test-dir build --output-on-failure -j "$jobs" -L windows || status=1
else
  echo "test.sh: no second font family is installed; the window tests ran under one font only" >&2
  status=1
fi
exit $status
