#!/usr/bin/env bash
# `scripts/run` without a display says what is missing and suggests a private X server whose screen
# holds the phone window also at QT_SCALE_FACTOR=2 (375 x 667 points, 750 x 1334 pixels), and stops
# before it builds or starts anything.
#   no-display.sh SOURCE_DIR
set -euo pipefail
root="$1"
status=0
message="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/scripts/run" 2>&1 >/dev/null)" || status=$?
fail() {
  echo "no-display: $*" >&2
  echo "--- what scripts/run said" >&2
  echo "$message" >&2
  exit 1
}
((status == 1)) || fail "exit status $status, not 1"
screen="$(grep -o -- '-screen 0 [0-9]*x[0-9]*' <<<"$message" | head -1)" || fail "no Xvfb screen suggested"
size="${screen#-screen 0 }"
width="${size%x*}" height="${size#*x}"
((width >= 750 && height >= 1334)) || fail "the suggested screen ${width}x${height} does not hold 750x1334"
