#!/usr/bin/env bash
# A second `scripts/run` while the client of the first runs and its stand-in has gone (killed, as in
# an outage): the stand-in comes back on its ports and stays while that client runs, the client goes
# on, and a later run's launch address reaches it. When that client ends, the stand-in ends too.
# Runs the built client and stand-in (ZORV_RUN_BUILT: no package check, no build), offscreen, in
# folders of its own.
#   second-run.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
root="$1" build="$2"
work="$(mktemp -d)"
first="" client="" sandboxes=()
cleanup() {
  [[ -n "$client" || -z "$first" ]] || client="$(pgrep -P "$first" -x zorv)" || true
  for pid in "$client" "$first" "${sandboxes[@]}"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "second-run: $*" >&2
  for log in "$work"/*.log; do echo "--- $(basename "$log")" >&2; tail -20 "$log" >&2; done
  exit 1
}
# Tries "$@" every 0.1 s, up to $1 seconds.
within() {
  local tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}
# The stand-in's "http" port answers; with a path, its request log holds a request of that path.
answers() {
  local LC_ALL=C fd status line length=0 body=""
  { exec {fd}<>"/dev/tcp/127.0.0.1/$http"; } 2>/dev/null || return 1
  printf 'GET /sandbox/requests?path=%s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' "${1:-/none}" >&"$fd"
  read -r -t 5 status <&"$fd" 2>/dev/null || status=""
  while read -r -t 5 line <&"$fd" 2>/dev/null && [[ -n "${line%$'\r'}" ]]; do
    if [[ "${line,,}" == content-length:* ]]; then length="${line//[!0-9]/}"; fi
  done
  if ((length > 0)); then read -r -t 5 -N "$length" body <&"$fd" 2>/dev/null || true; fi
  exec {fd}>&-
  [[ "$status" == "HTTP/1.1 200"* ]] && { [[ -z "${1:-}" ]] || [[ "$body" == *"\"path\":\"$1\""* ]]; }
}
silent() { ! answers; }
ended() { ! kill -0 "$1" 2>/dev/null; }
started() {
  record="$(find "$work/runtime" -maxdepth 1 -name 'zorv-scripts-run-*' ! -name '*.*' -print -quit)"
  client="$(pgrep -P "$first" -x zorv)" && [[ -n "$record" && $(wc -l <"$record") -ge 2 ]]
}

mkdir -m 700 "$work/runtime" "$work/home"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/home/data" \
  XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" QT_QPA_PLATFORM=offscreen \
  ZORV_RUN_BUILT=1 ZORV_BUILD_DIR="$build"

"$root/scripts/run" >"$work/first.log" 2>&1 &
first=$!
within 60 started || fail "the first run started no client, or kept no record of its stand-in"
{ read -r sandbox; read -r ports; } <"$record"
sandboxes+=("$sandbox")
http="$(grep -o '"http":[0-9]*' <<<"$ports" | cut -d: -f2)"
within 60 answers /api/home || fail "the first client never asked for its home screen"

# The outage: the stand-in goes, the client stays.
kill -KILL "$sandbox" # as a crash ends it: no cleanup of its own
within 10 silent || fail "the stand-in's port still answers after it was ended"
timeout 60 "$root/scripts/run" >"$work/second.log" 2>&1 || fail "the second run failed"
sleep 10
answers || fail "the service's port does not answer 10 s after the second run"
[[ -f "$record" ]] || fail "the second run took the record of the stand-in away"
{ read -r sandbox; read -r _; } <"$record"
sandboxes+=("$sandbox")
kill -0 "$client" 2>/dev/null || fail "the first client no longer runs"
kill -0 "$first" 2>/dev/null || fail "the first run ended"

# A later run hands its address to the first client, which opens the game list from the service.
timeout 60 "$root/scripts/run" -- 'vantoktv://open?jump_type=60' >"$work/third.log" 2>&1 ||
  fail "the run with a launch address failed"
within 20 answers /api/game || fail "the launch address did not reach the first client"
kill -0 "$client" 2>/dev/null || fail "the first client ended after the hand-off"

# The client's end takes the stand-in back with it, and the record.
kill "$client"
within 20 ended "$first" || fail "the first run did not end with its client"
within 10 ended "$sandbox" || fail "the stand-in brought back outlived its client"
[[ ! -e "$record" ]] || fail "the record outlived the client"
# The stand-in's end is not told in the first run's terminal by bash's job notice.
! grep -E '[0-9]+ (Killed|Terminated)' "$work/first.log" || fail "a job notice in the first run's terminal"
