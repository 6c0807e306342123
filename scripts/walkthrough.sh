#!/usr/bin/env bash
# Scripted walkthrough of the real Kelvarin program under its own Xvfb, driven by xdotool.
#
#   walkthrough.sh PROGRAM [REFDB_BUILDER]
#
#   PROGRAM        the kelvarin executable (e.g. build-sanitize/kelvarin)
#   REFDB_BUILDER  zelq_build_refdb; default: the one beside PROGRAM
#
# Steps (each verified, a screenshot each):
#   0  first start: New Project dialog -> project "Walk" (Default.stn in the projects folder)
#   1  Station > Import: delimited CSV (name,lat,lon,height; format nDdz; CRS EPSG 4326) -> 3 records
#   2  Station > Station Table (after closing the table the import opened)
#   3  station details of the first station: Height "Units" metre -> foot, Save
#   4  Compute > Grid Forward/Inverse: E1/N1 1000/2000, distance 100 m, azimuth 45 -> Compute Coords 2,
#      Save (point 2) -> a 4th record
#   5  File > Exit on the main window; the process must end by itself
#
# Exit status: 0  every step verified, the program exited with status 0, no sanitizer report in its stderr
#              1  a step could not be verified (or the set-up failed); see failure screenshot and logs
#              2  every step verified, but the program exited non-zero or its stderr holds a sanitizer report
#
# Environment: KV_RUN_PARENT=<folder> makes the run folder there (default $TMPDIR or /tmp).
# KV_SLOW=<factor> multiplies settle pauses and timeouts (default 1, or 3 when the program is built
# with AddressSanitizer). KV_KEEP_DIRS=0 removes the run folder when everything passed.
# ASAN_OPTIONS / UBSAN_OPTIONS / LSAN_OPTIONS are passed through as set by the caller.

set -u

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM [REFDB_BUILDER]" >&2
    exit 1
fi
PROG=$(readlink -f "$1")
BUILDER=$(readlink -f "${2:-$(dirname "$PROG")/zelq_build_refdb}")
PROJ_DB=${PROJ_DB:-/usr/share/proj/proj.db}
[ -x "$PROG" ] || { echo "not an executable: $PROG" >&2; exit 1; }
[ -x "$BUILDER" ] || { echo "not an executable: $BUILDER" >&2; exit 1; }
for tool in Xvfb xdotool import python3 xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool (apt-get install xvfb xdotool imagemagick x11-utils)" >&2; exit 1; }
done

# ---- timing --------------------------------------------------------------------------------------
if [ -z "${KV_SLOW:-}" ]; then
    if grep -q -a -m1 '__asan_init' "$PROG" 2>/dev/null; then KV_SLOW=3; else KV_SLOW=1; fi
fi
SETTLE=$(python3 -c "print(0.6*$KV_SLOW)")      # pause after a window appears / a menu opens
TIMEOUT=$((60 * KV_SLOW))                         # seconds to wait for a window or a file change
START_TIMEOUT=$((120 * KV_SLOW))                  # first window after start

# ---- fresh folders -------------------------------------------------------------------------------
RUN=$(readlink -f "$(mktemp -d "${KV_RUN_PARENT:-${TMPDIR:-/tmp}}/kelvarin-walk.XXXXXX")")
SHOTS=$RUN/shots
mkdir -p "$RUN/home" "$RUN/config" "$RUN/data" "$RUN/runtime" "$RUN/input" "$SHOTS"
chmod 700 "$RUN/runtime"
LOG=$RUN/kelvarin.stderr.log
OUT=$RUN/kelvarin.stdout.log
BUILDER_LOG=$RUN/refdb.log
XVFB_LOG=$RUN/xvfb.log
STEPS_LOG=$RUN/steps.log
export HOME=$RUN/home XDG_CONFIG_HOME=$RUN/config XDG_DATA_HOME=$RUN/data XDG_RUNTIME_DIR=$RUN/runtime
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS 2>/dev/null || true
PROJECT_DIR=$XDG_DATA_HOME/ZELQ/Project
STN=$PROJECT_DIR/Default.stn
REC=1788

echo "run folder:   $RUN"
echo "screenshots:  $SHOTS"
echo "program log:  $LOG  (stderr; stdout in $OUT)"
echo "program:      $PROG  (slow factor $KV_SLOW)"

XVFB_PID=""
PROG_PID=""
SHOT_NO=0
cleanup() {
    if [ -n "$PROG_PID" ] && kill -0 "$PROG_PID" 2>/dev/null; then
        kill "$PROG_PID" 2>/dev/null; sleep 1; kill -9 "$PROG_PID" 2>/dev/null
    fi
    if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
        kill "$XVFB_PID" 2>/dev/null
    fi
}
trap cleanup EXIT

say() { echo "[$(date +%H:%M:%S)] $*" | tee -a "$STEPS_LOG"; }

shot() { # shot NAME [WINDOW-TO-RAISE]
    if [ -n "${2:-}" ]; then xdotool windowraise "$2" 2>/dev/null; sleep 0.3; fi
    SHOT_NO=$((SHOT_NO + 1))
    local f; f=$(printf '%s/%02d-%s.png' "$SHOTS" "$SHOT_NO" "$1")
    import -window root "$f" 2>/dev/null && echo "    screenshot $f" | tee -a "$STEPS_LOG"
}

windows() { # the visible named windows
    xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do
        echo "    $w  $(xdotool getwindowname "$w" 2>/dev/null)"
    done
}

fail() { # everything to stderr: fail may run inside $(...)
    {
        say "FAILED: $*"
        if [ -n "${DISPLAY:-}" ]; then
            shot failure
            echo "    visible windows:"; windows
        fi
        echo "    stderr of the program (last lines, $LOG):"
        tail -n 20 "$LOG" 2>/dev/null | sed 's/^/      /'
        echo "RESULT: FAILED (run folder $RUN, screenshots $SHOTS, program log $LOG)"
    } >&2
    exit 1
}

alive() { [ -n "$PROG_PID" ] && kill -0 "$PROG_PID" 2>/dev/null; }

wait_window() { # wait_window REGEX [TIMEOUT] -> prints the window id
    local re=$1 limit=${2:-$TIMEOUT} end w
    end=$((SECONDS + limit))
    while [ $SECONDS -lt $end ]; do
        w=$(xdotool search --onlyvisible --name "$re" 2>/dev/null | tail -n 1)
        if [ -n "$w" ]; then sleep "$SETTLE"; echo "$w"; return 0; fi
        alive || fail "the program ended while waiting for window /$re/"
        sleep 0.25
    done
    fail "no window /$re/ within ${limit}s"
}

wait_gone() { # wait_gone REGEX [TIMEOUT]
    local re=$1 limit=${2:-$TIMEOUT} end
    end=$((SECONDS + limit))
    while [ $SECONDS -lt $end ]; do
        xdotool search --onlyvisible --name "$re" >/dev/null 2>&1 || return 0
        sleep 0.25
    done
    return 1
}

wait_for() { # wait_for DESCRIPTION COMMAND... : polls until COMMAND succeeds
    local what=$1 end; shift
    end=$((SECONDS + TIMEOUT))
    while [ $SECONDS -lt $end ]; do
        "$@" && return 0
        alive || fail "the program ended while waiting for: $what"
        sleep 0.25
    done
    fail "timed out waiting for: $what"
}

focus() { # gives the keyboard to a window
    timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
    sleep 0.3
}
keys() { xdotool key --delay 120 "$@"; }
typ() { xdotool type --delay 80 "$1"; }
menu() { # menu WINDOW ALT-LETTER ITEM-LETTER
    focus "$1"; keys "alt+$2"; sleep "$SETTLE"; keys "$3"
}

stn_size() { stat -c %s "$STN" 2>/dev/null || echo -1; }
size_is() { [ "$(stn_size)" = "$1" ]; }
# stn_get INDEX FIELD : a field of a record (code, name, height, height_uom, easting, northing, grid_uom, lat, lon)
stn_get() {
    python3 - "$STN" "$1" "$2" <<'PY'
import math, struct, sys
path, index, field = sys.argv[1], int(sys.argv[2]), sys.argv[3]
data = open(path, 'rb').read()
r = data[index * 1788:(index + 1) * 1788]
if len(r) != 1788:
    sys.exit(1)
fields = {'code': ('<i', 0), 'geog_crs': ('<i', 85), 'lat': ('<d', 89), 'lon': ('<d', 97),
          'geog_uom': ('<i', 105), 'height': ('<d', 109), 'height_uom': ('<i', 117),
          'grid_crs': ('<i', 149), 'easting': ('<d', 153), 'northing': ('<d', 161), 'grid_uom': ('<i', 169)}
if field == 'name':
    print(r[4:85].split(b'\0')[0].decode('cp1252'))
else:
    fmt, off = fields[field]
    v = struct.unpack_from(fmt, r, off)[0]
    print(math.degrees(v) if field in ('lat', 'lon') else v)
PY
}
field_is() { [ "$(stn_get "$1" "$2" 2>/dev/null)" = "$3" ]; }
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) <= float('$3') else 1)" 2>/dev/null; }

# ---- EPSG reference database ---------------------------------------------------------------------
say "building the EPSG reference database ($BUILDER)"
"$BUILDER" --if-missing "$PROJ_DB" >"$BUILDER_LOG" 2>&1
BUILDER_STATUS=$?
REFDB=$XDG_DATA_HOME/ZELQ/Databases/EPSG/epsg_v10.db
[ -s "$REFDB" ] || fail "no reference database at $REFDB (builder status $BUILDER_STATUS, log $BUILDER_LOG)"
[ $BUILDER_STATUS -eq 0 ] || say "note: the builder exited with status $BUILDER_STATUS (log $BUILDER_LOG)"

# ---- input file ----------------------------------------------------------------------------------
CSV=$RUN/input/points.csv
printf '%s\r\n' 'PT1,52.10000000,5.10000000,45.123' 'PT2,52.20000000,5.20000000,46.456' \
    'PT3,52.30000000,5.30000000,47.789' >"$CSV"

# ---- X server ------------------------------------------------------------------------------------
exec 5>"$RUN/display"
Xvfb -displayfd 5 -screen 0 1366x768x24 -nolisten tcp -noreset >"$XVFB_LOG" 2>&1 &
XVFB_PID=$!
exec 5>&-
end=$((SECONDS + 30))
while [ $SECONDS -lt $end ] && ! [ -s "$RUN/display" ]; do sleep 0.2; done
[ -s "$RUN/display" ] || { echo "Xvfb did not start (log $XVFB_LOG)"; exit 1; }
export DISPLAY=:$(head -n1 "$RUN/display")
while [ $SECONDS -lt $end ] && ! xdpyinfo >/dev/null 2>&1; do sleep 0.2; done
xdpyinfo >/dev/null 2>&1 || { echo "X display $DISPLAY does not answer"; exit 1; }
say "Xvfb on $DISPLAY"

# ---- start ---------------------------------------------------------------------------------------
say "step 0: start the program, first start asks for a project"
"$PROG" >"$OUT" 2>"$LOG" &
PROG_PID=$!
W=$(wait_window '^New Project$' "$START_TIMEOUT") || exit 1
focus "$W"
typ Walk
shot 0-new-project "$W"
keys Return
MAIN=$(wait_window '^ZELQ - Kelvarin.*EPSG Ref DB') || exit 1
wait_for "project file Walk.prj" test -f "$PROJECT_DIR/Walk.prj"
wait_for "empty station file $STN" size_is 0
shot 0-main-window "$MAIN"
say "  ok: project Walk made, main window \"$(xdotool getwindowname "$MAIN")\", $STN exists (0 bytes)"

# ---- step 1: import --------------------------------------------------------------------------------
say "step 1: Station > Import of $CSV"
menu "$MAIN" s i
IMP=$(wait_window '^Import Stations$') || exit 1
focus "$IMP"
keys Tab space                                  # file list -> "Add Files"
FD=$(wait_window '^Data File$') || exit 1
focus "$FD"
typ "$CSV"
sleep "$SETTLE"
for attempt in 1 2 3; do                        # a completer popup may take the first Return
    keys Return
    wait_gone '^Data File$' $((5 * KV_SLOW)) && break
done
wait_gone '^Data File$' 1 || fail "the file dialog did not take $CSV"
focus "$IMP"
keys Tab Tab space                              # "Add Files" -> File Coord Ref Sys field -> "Change"
SEL=$(wait_window '^Select FROM Coordinate Reference System$') || exit 1
focus "$SEL"
keys Down                                       # type list: RECENTLY USED -> ALL
sleep "$SETTLE"
keys Tab Tab                                    # -> "Filter by Extent" -> Filter field
typ 4326
sleep "$SETTLE"
shot 1-select-crs "$SEL"
keys Return
wait_gone '^Select FROM Coordinate Reference System$' || fail "the CRS selection did not close"
focus "$IMP"
keys Tab Tab Tab Tab Tab                        # "Change" -> New CRS, Change, Clear, preview -> Format
typ nDdz
keys Tab Tab Tab Tab Tab                        # -> Delimiter, Start record, input format, "Format" -> "Import"
sleep "$SETTLE"
shot 1-import-dialog "$IMP"
keys space
wait_for "3 stations in $STN" size_is $((3 * REC))
TABLE=$(wait_window '^Station - .*Default\.stn$') || exit 1
wait_window '^Import Stations messages' >/dev/null || exit 1
for i in 0 1 2; do
    [ "$(stn_get $i name)" = "PT$((i + 1))" ] || fail "record $i is not PT$((i + 1))"
done
near "$(stn_get 1 lat)" 52.2 1e-9 && near "$(stn_get 1 lon)" 5.2 1e-9 && near "$(stn_get 1 height)" 46.456 1e-9 ||
    fail "record 2 does not hold 52.2 5.2 46.456"
[ "$(stn_get 0 geog_crs)" = 4326 ] || fail "record 1 is not on EPSG 4326"
shot 1-imported-table "$TABLE"
say "  ok: $STN holds 3 records (PT1..PT3, EPSG 4326), messages window and station table opened"

# ---- step 2: station table --------------------------------------------------------------------------
say "step 2: Station > Station Table"
focus "$TABLE"
keys alt+f; sleep "$SETTLE"; keys x              # close the table the import opened (its File > Exit)
wait_gone '^Station - ' || fail "the station table did not close"
menu "$MAIN" s t
TABLE=$(wait_window '^Station - .*Default\.stn$') || exit 1
shot 2-station-table "$TABLE"
say "  ok: \"$(xdotool getwindowname "$TABLE")\" open from the menu"

# ---- step 3: station details, change a unit, save -----------------------------------------------------
CODE=$(stn_get 0 code)
say "step 3: station details of station $CODE, height unit -> foot, Save"
focus "$TABLE"
keys Tab Tab Tab Tab                            # "Form" -> New, Copy, Delete -> "Enter Code"
typ "$CODE"
keys Return
DET=$(wait_window "^Station $CODE: PT1\$") || exit 1
[ "$(stn_get 0 height_uom)" = 9001 ] || fail "station $CODE's height unit is not metre before the change"
BEFORE=$(md5sum <"$STN")
focus "$DET"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab    # Deprecated -> ... -> height Units list
typ foot
sleep "$SETTLE"
shot 3-details-unit-changed "$DET"
keys Tab Tab Tab Tab Tab Tab                    # -> "...", Epoch, pages, New, Copy -> "Save"
keys space
wait_for "station $CODE saved with height unit foot" field_is 0 height_uom 9002
near "$(stn_get 0 height)" 148.0413385826772 1e-6 || fail "station $CODE's height is not 148.041 ft"
[ "$(md5sum <"$STN")" != "$BEFORE" ] || fail "the station file did not change"
size_is $((3 * REC)) || fail "the station file changed its size on a save"
shot 3-details-saved "$DET"
focus "$DET"
keys Escape
wait_gone "^Station $CODE: " || fail "the station details window did not close"
say "  ok: record $CODE now holds height 148.041 in unit 9002 (foot); file rewritten"

# ---- step 4: grid forward, save point 2 -----------------------------------------------------------------
say "step 4: Compute > Grid Forward/Inverse, compute point 2, Save"
menu "$MAIN" c r
GRID=$(wait_window '^Grid Forward/Inverse$') || exit 1
focus "$GRID"
keys Tab Tab Tab Tab Tab                        # -> Save 2, Close, station 1, "..." -> Easting 1
typ 1000
keys Tab; typ 2000                              # Northing 1
keys Tab Tab Tab Tab Tab; typ 100               # Units 1, "...", Compute 1, Save 1 -> Distance
keys Tab Tab Tab; typ 45                        # Units, "..." -> Azimuth
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab   # -> ... -> "Compute Coords 2"
keys space
sleep "$SETTLE"
shot 4-grid-computed "$GRID"
keys Tab space                                  # -> "Save" of point 2
wait_for "a 4th station in $STN" size_is $((4 * REC))
near "$(stn_get 3 easting)" 1070.7106781187 1e-6 && near "$(stn_get 3 northing)" 2070.7106781187 1e-6 ||
    fail "the saved point is not E 1070.711 N 2070.711"
[ "$(stn_get 3 grid_uom)" = 9001 ] || fail "the saved point's grid unit is not metre"
NEW=$(stn_get 3 code)
NEWDET=$(wait_window "^Station $NEW: ") || exit 1
shot 4-saved-station "$NEWDET"
say "  ok: station $NEW saved (E 1070.711 N 2070.711 m), file now $(stn_size) bytes, details window opened"

# ---- step 5: exit -------------------------------------------------------------------------------------------
say "step 5: File > Exit"
shot 5-before-exit "$MAIN"
menu "$MAIN" f x
end=$((SECONDS + 2 * TIMEOUT))
while alive && [ $SECONDS -lt $end ]; do sleep 0.25; done
if alive; then
    fail "the program did not end within $((2 * TIMEOUT))s of File > Exit"
fi
wait "$PROG_PID"
STATUS=$?
PROG_PID=""
shot 5-after-exit
LEFT=$(xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l)
[ "$LEFT" -eq 0 ] || fail "windows are left after the program ended"
size_is $((4 * REC)) || fail "the station file changed at exit"
say "  ok: the program ended by itself, exit status $STATUS"

# ---- result -------------------------------------------------------------------------------------------------
REPORTS=$(grep -c -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)' "$LOG")
echo "sanitizer lines in $LOG: $REPORTS"
echo "screenshots: $SHOTS"
echo "program log: $LOG"
if [ "$STATUS" -ne 0 ] || [ "$REPORTS" -ne 0 ]; then
    echo "RESULT: steps verified, but exit status $STATUS and $REPORTS sanitizer lines (see $LOG)"
    exit 2
fi
echo "RESULT: PASSED (all 5 steps verified, exit status 0)"
[ "${KV_KEEP_DIRS:-1}" = 0 ] && rm -rf "$RUN"
exit 0
