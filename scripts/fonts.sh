#!/usr/bin/env bash
# Second default fonts for the window tests: no window and no test may depend on the desktop's
# fonts, so ./test.sh runs the window tests once more with other families as the default
# sans-serif (the windows' font) and the default monospace (the log viewer's font and its
# printing), set through a fontconfig file. Sourced by test.sh.

# The families tried, in this order; the first installed one that is not the default serves.
ZELQ_SECOND_FONTS=("Nimbus Sans" "Noto Sans" "DejaVu Sans")
ZELQ_SECOND_MONO_FONTS=("Nimbus Mono PS" "Noto Sans Mono" "DejaVu Sans Mono")

# The family fontconfig gives for the generic family $1 (sans-serif, monospace) now.
zelq_default_family() {
  fc-match -f '%{family[0]}' "$1" 2>/dev/null || true
}

zelq_default_sans() { zelq_default_family sans-serif; }
zelq_default_mono() { zelq_default_family monospace; }

# The family to use in place of the default for generic family $1: $2 when it is not empty
# (named by the caller), else the first of the families $3... that is installed and is not the
# default; empty when there is none.
zelq_second_family() {
  local generic=$1 named=$2
  shift 2
  if [ -n "$named" ]; then
    echo "$named"
    return 0
  fi
  local default family
  default=$(zelq_default_family "$generic")
  for family in "$@"; do
    if [ "$family" != "$default" ] && [ -n "$(fc-list "$family" family 2>/dev/null)" ]; then
      echo "$family"
      return 0
    fi
  done
}

# The second sans-serif: $ZELQ_SECOND_FONT when set, else the first of ZELQ_SECOND_FONTS.
zelq_second_sans() {
  zelq_second_family sans-serif "${ZELQ_SECOND_FONT:-}" "${ZELQ_SECOND_FONTS[@]}"
}

# The second monospace: $ZELQ_SECOND_MONO_FONT when set, else the first of
# ZELQ_SECOND_MONO_FONTS.
zelq_second_mono() {
  zelq_second_family monospace "${ZELQ_SECOND_MONO_FONT:-}" "${ZELQ_SECOND_MONO_FONTS[@]}"
}

# Writes a fontconfig file into folder $1 that keeps the system's configuration and makes family
# $2 the default sans-serif and family $3 the default monospace; prints its absolute path, for
# FONTCONFIG_FILE (fontconfig looks a relative one up in its own folder, not in the working one).
zelq_font_config() {
  local dir=$1 sans=$2 mono=$3
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd -P)
  local file="$dir/sans-serif-${sans// /-}-monospace-${mono// /-}.conf"
  cat >"$file" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>${sans}</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>${mono}</string></edit>
  </match>
</fontconfig>
CONF
  echo "$file"
}

# Asks fontconfig, through file $1 and from folder $2 (where a test runs), which families it
# gives for sans-serif and monospace; prints an error and fails unless they are $3 and $4 and
# fontconfig read the file without complaint.
zelq_check_font_config() {
  local file=$1 folder=$2 sans=$3 mono=$4
  local generic wanted got complaint failed=0 errors
  errors=$(mktemp)
  for generic in sans-serif monospace; do
    wanted=$sans
    [ "$generic" = monospace ] && wanted=$mono
    got=$(cd "$folder" && FONTCONFIG_FILE=$file fc-match -f '%{family[0]}' "$generic" 2>"$errors") || true
    complaint=$(tr '\n' ' ' <"$errors")
    if [ "$got" != "$wanted" ] || [ -n "$complaint" ]; then
      echo "test.sh: through FONTCONFIG_FILE=$file, from $folder, fontconfig gives \"$got\" for" \
        "$generic, not \"$wanted\"${complaint:+ ($complaint)}" >&2
      failed=1
    fi
  done
  rm -f "$errors"
  return $failed
}
