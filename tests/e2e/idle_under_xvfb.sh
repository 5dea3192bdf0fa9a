#!/usr/bin/env bash
# The real tapwise on a virtual X server against the real credit service:
# it starts, shows its window, writes its log and, with nobody touching the
# menu, ends in order 30 seconds later with exit code 0.
#   idle_under_xvfb.sh TAPWISE CREDIT_SERVICE
# Runs in a network namespace of its own when it can, so that its port 6667
# and X display cannot meet another test's.
set -u
if [ -z "${TAPWISE_IN_NETNS:-}" ] && unshare -rn true 2>/dev/null; then
  exec unshare -rn env TAPWISE_IN_NETNS=1 bash "$0" "$@"
fi
[ -n "${TAPWISE_IN_NETNS:-}" ] && ip link set lo up

tapwise=$1
service=$2
work=$(mktemp -d /tmp/tapwise-e2e-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/run/tapwise.err" ] && tail -5 "$work/run/tapwise.err"; exit 1; }

# Serialise with any other user of port 6667 when there is no namespace.
if [ -z "${TAPWISE_IN_NETNS:-}" ]; then exec 9>/tmp/tapwise-port-6667.lock; flock 9; fi

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

"$service" serve --state "$work/state" --credit 200 >"$work/service.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^listening' "$work/service.out" && break; sleep 0.05; done
grep -q '^listening on 127.0.0.1:6667' "$work/service.out" || fail "credit service did not start: $(cat "$work/service.out")"

mkdir -p "$work/run"
# The asset pack when the tool is there; else the two pictures the start-up
# and the idle menu need.
assets="$(dirname "$tapwise")/tapwise-assets"
if [ -x "$assets" ] && "$assets" make "$work/run" >/dev/null 2>&1; then
  :
else
  # Plain pictures for the eighteen bitmap resources (fonts: 96 frames).
  g="$work/run/Graphic_resource"
  mkdir -p "$g/Loading" "$g/Menu" "$g/Main" "$g/Question"
  bmp() { convert -size "$1" xc:"$2" -type truecolor BMP3:"$g/$3"; }
  bmp 800x600 '#303030' Loading/LoadingScreen.BMP
  convert -size 8x8 xc:'#ff00ff' -type truecolor PCX:"$g/transparency.PCX"
  bmp 800x600 '#202050' Menu/InfoScreen.BMP
  bmp 200x40 '#603010' Menu/CreditBlank.BMP
  bmp 200x40 '#603010' Menu/BankBlank.BMP
  for f in Font1.BMP Font2.BMP Menu/BankFont.BMP Main/pointsboxfont.BMP Main/winplanfont.BMP; do bmp 8x768 '#f0f0f0' "$f"; done
  convert -size 8x768 xc:'#c0c0ff' -type truecolor PCX:"$g/Question/courierfontblueans.PCX"
  bmp 800x600 '#204020' Main/Main.BMP
  bmp 800x600 '#402020' Main/Main2.BMP
  bmp 800x600 '#101010' Main/WinBackGround.BMP
  bmp 100x100 '#101010' Main/prizevalues.BMP
  bmp 800x600 '#206020' Menu/OptionBackgroundBLank.BMP
  bmp 300x20 '#c03030' Main/Timer.BMP
fi
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0
start=$(date +%s)
(cd "$work/run" && exec "$tapwise" 2>"$work/run/tapwise.err") &
tw=$!

found=""
for _ in $(seq 1 100); do
  found=$(xdotool search --class TAPWISE 2>/dev/null | head -1)
  [ -n "$found" ] && break
  sleep 0.1
done
[ -n "$found" ] || fail "no window of class TAPWISE"
sleep 2
import -window root "$work/shot.png" 2>/dev/null || fail "no screenshot"
# The menu is on the screen, not a black window.
centre=$(convert "$work/shot.png" -format '%[fx:int(255*p{512,384}.r)],%[fx:int(255*p{512,384}.g)],%[fx:int(255*p{512,384}.b)]' info:)
[ "$centre" != "0,0,0" ] || fail "the screen is black"

# It ends by itself: wait at most 90 s.
for _ in $(seq 1 900); do kill -0 "$tw" 2>/dev/null || break; sleep 0.1; done
kill -0 "$tw" 2>/dev/null && fail "tapwise still running after 90 s"
wait "$tw"
code=$?
elapsed=$(( $(date +%s) - start ))
[ "$code" -eq 0 ] || fail "exit code $code"
[ "$elapsed" -ge 30 ] || fail "ended after $elapsed s, before the 30 s idle limit"
grep -q ' - Tapwise Version 1.0.0.1 - Start of Log' "$work/run/~system/logs/Tapwise.txt" || fail "no log header"
grep -q ' - Closing log' "$work/run/~system/logs/Tapwise.txt" || fail "no closing line"
# The service saw its client leave and still serves, with the credit untouched.
status=$("$service" status --state "$work/state") || fail "service gone"
echo "$status" | grep -qx 'credit 200' || fail "credit changed: $status"
echo "PASS: exit 0 after $elapsed s"
