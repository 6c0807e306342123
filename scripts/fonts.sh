#!/usr/bin/env bash
# A second default font for the window tests: no window and no test may depend on the desktop's
# font, so ./test.sh runs the window tests once more with another family as the default
# sans-serif, set through fontconfig. Sourced by test.sh.

# The families tried, in this order; the first installed one that is not the default serves.
ZELQ_SECOND_FONTS=("Nimbus Sans" "Noto Sans" "DejaVu Sans")

# The family fontconfig gives for sans-serif now.
zelq_default_sans() {
  fc-match -f '%{family[0]}' sans-serif 2>/dev/null || true
}

# The family to run the window tests under a second time: $ZELQ_SECOND_FONT when set, else the
# first of ZELQ_SECOND_FONTS that is installed and not the default; empty when there is none.
zelq_second_sans() {
  if [ -n "${ZELQ_SECOND_FONT:-}" ]; then
    echo "$ZELQ_SECOND_FONT"
    return 0
  fi
  local default family
  default=$(zelq_default_sans)
  for family in "${ZELQ_SECOND_FONTS[@]}"; do
    if [ "$family" != "$default" ] && [ -n "$(fc-list "$family" family 2>/dev/null)" ]; then
      echo "$family"
      return 0
    fi
  done
}

# Writes a fontconfig file into folder $1 that keeps the system's configuration and makes family
# $2 the default sans-serif (the desktops' default font); prints its path, for FONTCONFIG_FILE.
zelq_font_config() {
  local dir=$1 family=$2
  mkdir -p "$dir"
  local file="$dir/sans-serif-${family// /-}.conf"
  cat >"$file" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>${family}</string></edit>
  </match>
</fontconfig>
CONF
  echo "$file"
}
