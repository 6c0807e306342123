#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then the window tests once
# more under a second default sans-serif and a second default monospace (scripts/fonts.sh).
# Exits non-zero when any test failed.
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
echo "test.sh: every test, \"$(zelq_default_sans)\" the default sans-serif and \"$(zelq_default_mono)\" the default monospace"
ctest --test-dir build --output-on-failure -j "$jobs" || status=1
sans=$(zelq_second_sans)
mono=$(zelq_second_mono)
if [ -z "$sans" ] || [ -z "$mono" ]; then
  echo "test.sh: no second sans-serif or monospace family is installed (\"$sans\", \"$mono\");" \
    "the window tests ran under one font only" >&2
  exit 1
fi
config=$(zelq_font_config build/fonts "$sans" "$mono")
# Fontconfig answers through the file from every folder a test runs in, with the families named.
while IFS= read -r folder; do
  zelq_check_font_config "$config" "$folder" "$sans" "$mono" || {
    echo "test.sh: the second run of the window tests would not run under the families it names; stopped" >&2
    exit 1
  }
done < <(find build/tests -name CTestTestfile.cmake -printf '%h\n' | sort)
echo "test.sh: the window tests again with \"$sans\" the default sans-serif and \"$mono\" the default monospace"
FONTCONFIG_FILE=$config ctest --test-dir build --output-on-failure -j "$jobs" -L windows || status=1
exit $status
