#!/usr/bin/env bash
# The whole cabinet, end to end: the real tapwise on a virtual X server against
# the real credit service, with the asset pack and a question bank made here,
# played only by clicks (xdotool) and coins (credit-service coin):
#   1. a game won to the end of round 7: the congratulations screen with its
#      prize, the win paid into the bank (whole pounds) and the credit (pence);
#   2. a game lost in the main game by a wrong answer;
#   3. a game lost in the bonus game by a wrong answer;
#   then 30 s without a touch: exit code 0, one "TERM\r\n" to the service.
# The meter file (tapwise-meters --json) must then agree with what the
# service saw and with the payout balance's movements.
#
#   cabinet_under_xvfb.sh TAPWISE CREDIT_SERVICE TAPWISE_ASSETS CVQ TAPWISE_METERS WRITE_METER_FILE
#
# The question bank lets the test read the right answer off the screen: the
# correct answer is a long run of "W", the wrong ones single narrow marks.
# Runs in a network namespace of its own when it can, so that port 6667 and
# the X display cannot meet another test's.
set -u
if [ -z "${TAPWISE_IN_NETNS:-}" ] && unshare -rn true 2>/dev/null; then
  exec unshare -rn env TAPWISE_IN_NETNS=1 bash "$0" "$@"
fi
[ -n "${TAPWISE_IN_NETNS:-}" ] && ip link set lo up

tapwise=$1 service=$2 assets=$3 cvq=$4 meters=$5 write_meters=$6
work=$(mktemp -d /tmp/tapwise-cabinet-XXXXXX)
run=$work/run
state=$work/state
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  if [ -n "${KEEP_CABINET_WORK:-}" ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
started=$(date +%s)
say() { echo "[$(( $(date +%s) - started ))s] $*"; }
fail() {
  echo "FAIL: $*"
  [ -f "$work/tapwise.err" ] && tail -5 "$work/tapwise.err"
  [ -f "$work/shot.png" ] && cp "$work/shot.png" "$work/failed.png" && echo "last screen: $work/failed.png (kept with KEEP_CABINET_WORK=1)"
  exit 1
}

if [ -z "${TAPWISE_IN_NETNS:-}" ]; then exec 9>/tmp/tapwise-port-6667.lock; flock 9; fi

# --- The cabinet's files ------------------------------------------------------
mkdir -p "$run/data"
"$assets" make "$run" >"$work/assets.out" 2>&1 || fail "tapwise-assets make: $(tail -3 "$work/assets.out")"

W=WWWWWWWWWWWW
categories=(artAndLiterature showbiz peopleAndPlaces foodAndDrink popMusic scienceAndNature sport generalKnowledge)
n=0
for d in 0 1 2 3 4; do
  for c in "${categories[@]}"; do
    for _ in 1 2 3; do
      n=$((n + 1))
      if [ "$d" -lt 4 ]; then
        printf '%s\t%s\tQ%d\t%s\t.\t,\n' "$d" "$c" "$n" "$W"
      else
        printf '%s\t%s\tQ%d\t%s\t.\t,\t:\n' "$d" "$c" "$n" "$W"
      fi
    done
  done
done >"$work/bank.txt"
"$cvq" build "$work/bank.txt" "$run" >"$work/cvq.out" 2>&1 || fail "cvq build: $(tail -3 "$work/cvq.out")"

# Payout levels by balance (pence): 0 from 2000, 1 from 800, 2 from 400, 3 from
# -400, 4 from -800, 5 from -2000, else 6.
level_of() {
  local b=$1
  if [ "$b" -ge 2000 ]; then echo 0; elif [ "$b" -ge 800 ]; then echo 1; elif [ "$b" -ge 400 ]; then echo 2
  elif [ "$b" -ge -400 ]; then echo 3; elif [ "$b" -ge -800 ]; then echo 4; elif [ "$b" -ge -2000 ]; then echo 5
  else echo 6; fi
}
# A balance well below its share: level 6, the ladder of table B row 2 (the
# balance is at most -300), and levels 3 to 6 all through the run, so that
# every main game has 3 + 3 + 4 questions and every ladder pays.
start_balance=-2500
"$write_meters" "$start_balance" "$run/data/corvane.rec" || fail "cannot write the meter file"

# The screen regions the test reads (display pixels, the window is the whole
# 800 x 600 screen): each answer's text band, the question text, and a corner
# of the background that only the bonus screen has.
main2=$(find "$run/Graphic_resource" -ipath '*/main/main2.bmp' | head -1)
winframe=$(find "$run/Graphic_resource" -ipath '*/main/winframe.bmp' | head -1)
prizes=$(find "$run/Graphic_resource" -ipath '*/main/prizeamounts.tga' | head -1)
[ -n "$main2" ] && [ -n "$winframe" ] && [ -n "$prizes" ] || fail "the pack lacks Main2.BMP, Winframe.bmp or prizeamounts.tga"
convert "$main2" -crop 140x100+635+385 +repage "$work/bonus-corner.png"
convert "$winframe" -transparent '#FF00FF' "$work/winframe.png"

# --- Xvfb and the credit service ------------------------------------------------
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

"$service" serve --state "$state" --credit 0 --bank 0 >"$work/service.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do grep -q '^listening' "$work/service.out" && break; sleep 0.05; done
grep -q '^listening on 127.0.0.1:6667' "$work/service.out" || fail "credit service did not start: $(cat "$work/service.out")"

status_field() { "$service" status --json --state "$state" 2>/dev/null | sed -n "s/.*\"$1\": *\([0-9]*\).*/\1/p"; }
games_saved() {
  "$meters" --json "$run/data/corvane.rec" 2>/dev/null | sed -n 's/.*"games_played": *\([0-9]*\).*/\1/p'
}

# --- The game -------------------------------------------------------------------
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0
# strace, when there is one, records every line the game sends to the service.
tracer=()
if command -v strace >/dev/null 2>&1; then
  tracer=(strace -f -qq --seccomp-bpf -e trace=sendto -e signal=none -s 64 -o "$work/sent.txt")
else
  say "note: no strace, the TERM line is not checked"
fi
(cd "$run" && exec "${tracer[@]}" "$tapwise" 2>"$work/tapwise.err") &
tw=$!
pids+=($tw)
for _ in $(seq 1 200); do
  xdotool search --class TAPWISE >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --class TAPWISE >/dev/null 2>&1 || fail "no window of class TAPWISE"

shot() { import -window root "$work/shot.png" 2>/dev/null; }
click() { xdotool mousemove "$1" "$2" click 1; }
# The ink width of each answer's text band (1: empty), then the question text's signature.
read_question() {
  local p y
  ink=()
  for p in 0 1 2 3; do
    y=$((219 + 47 * p))
    ink+=("$(convert "$work/shot.png" -crop 250x14+285+$y +repage -colorspace gray -threshold 70% -trim -format '%w' info: 2>/dev/null)")
  done
  question=$(convert "$work/shot.png" -crop 316x100+242+70 +repage -format '%#' info:)
}
on_bonus_screen() {
  convert "$work/shot.png" -crop 140x100+635+385 +repage "$work/corner.png"
  [ "$(compare -metric AE "$work/corner.png" "$work/bonus-corner.png" null: 2>&1)" = "0" ]
}
wide() { [ "${ink[$1]:-0}" -ge 120 ] 2>/dev/null; }
narrow() { [ "${ink[$1]:-0}" -ge 2 ] && [ "${ink[$1]:-0}" -le 20 ] 2>/dev/null; }

# Plays one game from the menu. $1: win (every answer right until the prize is
# paid), main (the first question right, then wrong answers until the game is
# lost) or bonus (right answers until the bonus game, then wrong ones); $2:
# the game's number in the run.
play_game() {
  local mode=$1 game=$2 credit_before bank_before deadline
  credit_before=$(status_field credit)
  bank_before=$(status_field bank)
  # The start button, once the menu shows the play picture (credit covers the stake).
  local taken=""
  for _ in $(seq 1 20); do
    click 700 450
    for _ in $(seq 1 10); do
      [ "$(status_field credit)" -lt "$credit_before" ] 2>/dev/null && taken=1 && break
      sleep 0.2
    done
    [ -n "$taken" ] && break
  done
  [ -n "$taken" ] || fail "game $game: the start button did not take the stake"
  [ "$(status_field credit)" -eq $((credit_before - 50)) ] || fail "game $game: the stake was not 50p"
  say "game $game ($mode): stake taken"

  # The question on the screen: its text's signature, the row of its "W"
  # answer when it was first seen, the rows touched and when. Questions repeat
  # within a game (with their answers shuffled again), and any two are parted
  # by seconds of other pictures, so a new signature starts afresh.
  local cur="" cur_w="" cur_touched="" cur_last=0
  local seen=0 answered=0 target now p bonus_seen="" lose
  deadline=$(( $(date +%s) + 420 ))
  while :; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "game $game: not over after 420 s"
    if [ "$(games_saved)" = "$game" ]; then break; fi
    if [ "$mode" = win ] && [ "$(status_field bank)" -gt "$bank_before" ]; then
      # The prize was paid: the congratulations screen waits its 5 seconds.
      sleep 0.3
      shot
      cp "$work/shot.png" "$work/congratulations.png"
      click 700 100  # a touch ends the wait; there is no menu button there if it came late
      mode=paid
      continue
    fi
    [ "$mode" = paid ] && { sleep 0.3; continue; }
    shot
    read_question
    if [ "$question" != "$cur" ]; then
      cur=$question cur_w="" cur_touched="" cur_last=0
    fi
    if [ -z "$cur_w" ]; then
      # A question screen shows one "W" row among narrow marks.
      local wides=() narrows=0
      for p in 0 1 2 3; do
        if wide $p; then wides+=($p); elif narrow $p; then narrows=$((narrows + 1)); fi
      done
      if [ "${#wides[@]}" -ne 1 ] || [ "$narrows" -lt 2 ]; then sleep 0.2; continue; fi
      cur_w=${wides[0]}
      seen=$((seen + 1))
      sleep 0.1  # the answers are up; the screen starts listening right after
    elif ! wide "$cur_w"; then
      sleep 0.2  # marked right or wrong: the screen is ending
      continue
    fi
    lose=""
    case $mode in
      main) [ "$seen" -ge 2 ] && lose=1 ;;
      bonus) if [ -z "$bonus_seen" ] && on_bonus_screen; then bonus_seen=$seen; fi
             [ -n "$bonus_seen" ] && lose=1 ;;
    esac
    target=$cur_w
    if [ -n "$lose" ]; then
      # The next wrong answer not yet touched (a try again strikes it out);
      # when none is left, the right one, and lose on the next question.
      for p in 0 1 2 3; do
        [ "$p" = "$cur_w" ] && continue
        narrow $p || continue
        case " $cur_touched " in *" $p "*) continue ;; esac
        target=$p
        break
      done
    fi
    now=$(date +%s)
    # Touch it, or touch it again if the screen did not take the first touch.
    case " $cur_touched " in
      *" $target "*) [ $((now - cur_last)) -ge 3 ] || { sleep 0.2; continue; } ;;
    esac
    click 400 $((203 + 47 * target + 20))
    cur_touched="$cur_touched $target"
    cur_last=$now
    answered=$((answered + 1))
    # A wrong answer is struck out at once, or ends the game after 500 ms.
    if [ "$target" = "$cur_w" ]; then sleep 0.6; else sleep 1.2; fi
  done
  [ "$mode" = win ] && fail "game $game: over without a prize"
  if [ "$game" = 3 ] && [ -z "$bonus_seen" ]; then fail "game 3: never reached the bonus game"; fi
  say "game $game over after $seen questions (${bonus_seen:+bonus from question $((bonus_seen)), }$answered touches)"
}

# --- The run -------------------------------------------------------------------
sleep 2
shot
coins=$("$service" coin 200 --state "$state") || fail "coin refused"
say "coins in: $(echo $coins)"

balance=$start_balance
levels=(0 0 0 0 0 0 0)
ladder=(-1 -2 -3 200 300 400 500)  # table B row 2, while the balance is at most -300

# Game 1: won to the end of round 7.
balance=$((balance - 15)); l=$(level_of $balance); levels[$l]=$((levels[l] + 1))
[ "$l" -ge 2 ] && [ "$balance" -le -300 ] || fail "the model left table B row 2 (balance $balance)"
play_game win 1
for r in 4 5 6 7; do balance=$((balance + ladder[r - 1])); done
win=${ladder[6]}
win_level=$(level_of $balance)
balance=$((balance + win))
bank=$(status_field bank)
credit=$(status_field credit)
[ "$bank" -eq $((win / 100 * 100)) ] || fail "bank $bank after a win of $win"
[ "$credit" -eq $((200 - 50 + win % 100)) ] || fail "credit $credit after a win of $win"
say "game 1 paid: bank $bank, credit $credit"

# The congratulations screen: the win frame over the clip, and the prize
# picture of the win over the win frame. Drawing the opaque pixels of a
# picture that is already there again changes (almost) nothing; those of any
# other frame of the prize strip change many. The strip is read as the game
# reads it (its rows are stored bottom up).
"$assets" decode --as picture "$prizes" "$work/prizes.png" >/dev/null || fail "cannot decode $prizes"
frame_h=$(( $(identify -format '%h' "$work/prizes.png") / 15 ))
frame_w=$(identify -format '%w' "$work/prizes.png")
prize_box="rectangle 213,195 $((213 + frame_w - 1)),$((195 + frame_h - 1))"
convert "$work/congratulations.png" "$work/winframe.png" -composite -fill black -draw "$prize_box" "$work/again.png"
convert "$work/congratulations.png" -fill black -draw "$prize_box" "$work/masked.png"
wf_diff=$(compare -metric AE -fuzz 2% "$work/masked.png" "$work/again.png" null: 2>&1)
[ "${wf_diff%% *}" -lt 200 ] 2>/dev/null || fail "no win frame on the congratulations screen ($wf_diff pixels differ)"
best=-1 best_diff=999999999
for k in $(seq 0 14); do
  convert "$work/prizes.png" -crop "${frame_w}x${frame_h}+0+$((k * frame_h))" +repage \
    -channel A -threshold 99% +channel "$work/prize.png"
  convert "$work/congratulations.png" "$work/prize.png" -geometry +213+195 -composite "$work/again.png"
  d=$(compare -metric AE -fuzz 3% "$work/congratulations.png" "$work/again.png" null: 2>&1)
  d=${d%% *}
  if [ "$d" -lt "$best_diff" ] 2>/dev/null; then best=$k best_diff=$d; fi
done
[ "$best" -eq $((win / 100 - 1)) ] || fail "the congratulations screen shows prize frame $best, not that of $win"
say "congratulations screen: win frame, prize frame $best"

# Game 2: lost in the main game.
balance=$((balance - 15)); l=$(level_of $balance); levels[$l]=$((levels[l] + 1))
play_game main 2
[ "$(status_field bank)" -eq "$bank" ] || fail "game 2 changed the bank"

# Game 3: lost in the bonus game, in round 4: no win.
balance=$((balance - 15)); l=$(level_of $balance); levels[$l]=$((levels[l] + 1))
[ "$l" -ge 3 ] || fail "the model left levels 3 to 6 (balance $balance)"
play_game bonus 3
[ "$(status_field bank)" -eq "$bank" ] || fail "game 3 changed the bank"

# 30 s without a touch: the program ends by itself.
idle_from=$(date +%s)
for _ in $(seq 1 900); do kill -0 "$tw" 2>/dev/null || break; sleep 0.1; done
kill -0 "$tw" 2>/dev/null && fail "tapwise still running 90 s after the last game"
wait "$tw"
code=$?
idle=$(( $(date +%s) - idle_from ))
[ "$code" -eq 0 ] || fail "exit code $code"
[ "$idle" -ge 28 ] || fail "ended $idle s after the last game, before the 30 s idle limit"
say "tapwise ended with exit code 0, $idle s after the last game"
if [ -f "$work/sent.txt" ]; then
  terms=$(grep -c 'sendto([0-9]*, "TERM\\r\\n"' "$work/sent.txt")
  [ "$terms" -eq 1 ] || fail "$terms TERM lines sent"
  [ "$(grep 'sendto(' "$work/sent.txt" | tail -1 | grep -c TERM)" -eq 1 ] || fail "TERM is not the last line sent"
  [ "$(grep -c '"BADD,' "$work/sent.txt")" -eq 1 ] || fail "not one BADD line"
  [ "$(grep -c '"CADD,' "$work/sent.txt")" -eq $(( win % 100 ? 1 : 0 )) ] || fail "CADD lines for a win of $win"
fi

# --- What the service saw against the meters ---------------------------------
credit=$(status_field credit)
bank=$(status_field bank)
stakes=$(grep -c ' game CUSE,50 ' "$state/journal")
paid=$(sed -n 's/.* game [BC]ADD,\([0-9]*\) .*/\1/p' "$state/journal" | awk '{s += $1} END {print s + 0}')
[ "$stakes" -eq 3 ] || fail "$stakes stakes in the service's journal"
[ "$paid" -eq "$win" ] || fail "the service was paid $paid"
json=$("$meters" --json "$run/data/corvane.rec") || fail "tapwise-meters failed"
m=($(echo "$json" | sed -n 's/.*"meters": *\[\(.*\)\].*/\1/p' | tr -d ','))
[ "${#m[@]}" -eq 40 ] || fail "tapwise-meters gave ${#m[@]} meters"
meter_balance=$(echo "$json" | sed -n 's/.*"balance": *\[\([^,]*\),.*/\1/p')
say "meters: ${m[*]}"
say "balance: $meter_balance (expected $balance)"
[ "${m[0]}" -eq "$stakes" ] || fail "meter 0 is ${m[0]}, the service took $stakes stakes"
[ $(( m[0] * 50 )) -eq $(( 200 - credit + win % 100 )) ] || fail "meter 0 x 50p is not the credit taken"
[ "${m[25]}" -eq "$paid" ] || fail "money won meter ${m[25]}, paid $paid"
[ "${m[25]}" -eq $(( bank + credit - (200 - 150) )) ] || fail "money won meter ${m[25]} against bank $bank, credit $credit"
[ "${m[8]}" -eq 0 ] || fail "meter 8: ${m[8]} questions timed out, the player answered every one"
[ "${m[10]}" -eq 2 ] || fail "meter 10: ${m[10]} wrong answers, two games were lost by one each"
[ "${m[24]}" -eq 1 ] || fail "meter 24 (bonus games without a win) is ${m[24]}"
[ "${m[33]}" -eq 1 ] || fail "meter 33 (games won) is ${m[33]}"
[ "${m[$((26 + win_level))]}" -eq "$win" ] || fail "meter $((26 + win_level)) does not hold the win"
for l in 0 1 2 3 4 5 6; do
  [ "${m[$((1 + l))]}" -eq "${levels[$l]}" ] || fail "meter $((1 + l)) (games at level $l) is ${m[$((1 + l))]}, expected ${levels[$l]}"
done
awk -v a="$meter_balance" -v b="$balance" 'BEGIN { exit !(a == b) }' || fail "payout balance $meter_balance, expected $balance"
echo "PASS: three games in $(( $(date +%s) - started )) s; won $win, meters and balance agree"
