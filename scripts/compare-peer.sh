#!/usr/bin/env bash
# Prism Volley in a window beside Debian's lbreakout2, measured the same way on one private virtual display
# (Xvfb, no GPU: Mesa's software OpenGL is all there is), one program after the other:
#   scripts/compare-peer.sh [build-dir] [seconds a sample] [rounds]      (build, 20 s, 3 rounds by default)
# States: a game in progress (Prism Volley's autoplay; lbreakout2's paddle driven with XTest), the lobby left
# alone against lbreakout2's title menu, Prism Volley's pause screen against that menu too, resident memory
# in a game, and the time from exec to the first pixel painted on the screen (both read off the display by
# the same poll; Prism Volley's own --time-startup figure beside it). CPU is the share of one core the
# process used (/proc/PID/stat) over each sample; the table gives the median of the rounds and the ratio to
# lbreakout2, with the issue's target for each. Neither program has a sound device (SDL_AUDIODRIVER=none).
# lbreakout2 and python3-xlib are installed here when missing: they are this script's, never the game's.
# Exit code 1 when a ratio misses its target.
set -euo pipefail
BUILD_DIR="${1:-build}"
SAMPLE="${2:-20}"
ROUNDS="${3:-3}"
cd "$(dirname "$0")/.."
GAME="$BUILD_DIR/bin/prismvolley"
PEER=/usr/games/lbreakout2
HELPER="/usr/bin/python3 scripts/peer-x.py"
[ -x "$GAME" ] || { echo "compare-peer: no $GAME (make build first)" >&2; exit 2; }

install_missing() {
  local missing=()
  [ -x "$PEER" ] || missing+=(lbreakout2)
  /usr/bin/python3 -c "import Xlib" 2> /dev/null || missing+=(python3-xlib)
  command -v Xvfb > /dev/null || missing+=(xvfb)
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "compare-peer: installing ${missing[*]}" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" > /dev/null
}
install_missing

work="$(mktemp -d)"
started=()
stop_all() {
  for pid in "${started[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap stop_all EXIT

# The display: black, so the first painted pixel shows.
Xvfb -displayfd 3 -screen 0 1024x1024x24 -br -nolisten tcp 3> "$work/display" 2> /dev/null &
started+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=none
unset SDL_VIDEODRIVER

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
# CPU share (percent of a core) of a process over SAMPLE seconds, and its largest resident set (kB) then.
sample() {
  local pid=$1 t0 t1 peak=0 now
  t0=$(ticks "$pid")
  for _ in $(seq "$SAMPLE"); do
    sleep 1
    now=$(rss_kb "$pid"); [ "$now" -gt "$peak" ] && peak=$now
  done
  t1=$(ticks "$pid")
  echo "$(( (t1 - t0) * 1000 / (SAMPLE * $(getconf CLK_TCK)) )) $peak" # tenths of a percent
}
start_game() { # args: extra game arguments; prints the pid
  local data; data="$(mktemp -d -p "$work")"
  "$GAME" --no-network --data-dir "$data" "$@" > "$work/game.log" 2>&1 &
  echo $!
}
start_peer() {
  mkdir -p "$work/peer-home"
  HOME="$work/peer-home" "$PEER" > "$work/peer.log" 2>&1 &
  echo $!
}
# The programs run detached from this shell (started in command substitutions): wait by their process ids.
gone() { for _ in $(seq 200); do kill -0 "$1" 2> /dev/null || return 0; sleep 0.05; done; }
stop() { kill "$1" 2> /dev/null || true; gone "$1"; }

declare -A results
add() { results[$1]="${results[$1]:-} $2"; }

# A start-up nobody measures first: the art cache and the file system's caches are warm for both.
warm=$(start_game --frames 30); gone "$warm"

for round in $(seq "$ROUNDS"); do
  echo "compare-peer: round $round of $ROUNDS" >&2
  # Start-up, exec to the first painted pixel.
  out=$(HOME="$work/peer-home" $HELPER first-paint "$PEER"); stop "$(echo "$out" | tail -n1)"
  add peer_startup "$(echo "$out" | head -n1)"
  data="$(mktemp -d -p "$work")"
  out=$($HELPER first-paint "$GAME" --no-network --data-dir "$data"); stop "$(echo "$out" | tail -n1)"
  add game_startup "$(echo "$out" | head -n1)"
  own=$("$GAME" --no-network --data-dir "$data" --frames 1 --time-startup 2> /dev/null | sed -n 's/startup: \([0-9]*\) ms.*/\1/p')
  add game_startup_own "$own"

  # lbreakout2: its title menu, then a game driven with XTest.
  peer=$(start_peer); started+=("$peer"); sleep 3
  read -r cpu rss < <(sample "$peer"); add peer_menu "$cpu"
  $HELPER click 181 270; sleep 1; $HELPER click 181 279; sleep 2 # Local Game, Start Original Set
  $HELPER drive $((SAMPLE + 4)) & driver=$!
  sleep 2
  read -r cpu rss < <(sample "$peer"); add peer_game "$cpu"; add peer_rss "$rss"
  wait "$driver" || true
  stop "$peer"

  # Prism Volley: the lobby (measured before its 30 s idle demo), a game, then its pause screen.
  game=$(start_game); started+=("$game"); sleep 4
  read -r cpu rss < <(sample "$game"); add game_lobby "$cpu"; stop "$game"
  game=$(start_game --scene GamePlayScene --param mode=Challenge --autoplay); started+=("$game"); sleep 4
  read -r cpu rss < <(sample "$game"); add game_game "$cpu"; add game_rss "$rss"
  $HELPER key Escape; sleep 2
  read -r cpu rss < <(sample "$game"); add game_pause "$cpu"; stop "$game"
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{v[NR]=$1} END {print v[int((NR + 1) / 2)]}'; }
pct() { awk -v t="$1" 'BEGIN {printf "%.1f %%", t / 10}'; }
mb() { awk -v k="$1" 'BEGIN {printf "%.0f MB", k / 1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b <= 0) print "-"; else printf "%.2f", a / b}'; }
failed=0
row() { # state, game figure, peer figure, ratio, target, within (1/0)
  local mark="ok"; [ "$6" = 1 ] || { mark="MISSED"; failed=1; }
  printf "| %-32s | %-12s | %-12s | %-5s | %-10s | %-6s |\n" "$1" "$2" "$3" "$4" "$5" "$mark"
}
within() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN {print (b > 0 && a / b <= t) ? 1 : 0}'; }

gg=$(echo "${results[game_game]}" | median); pg=$(echo "${results[peer_game]}" | median)
gl=$(echo "${results[game_lobby]}" | median); pm=$(echo "${results[peer_menu]}" | median)
gp=$(echo "${results[game_pause]}" | median)
gr=$(echo "${results[game_rss]}" | median); pr=$(echo "${results[peer_rss]}" | median)
gs=$(echo "${results[game_startup]}" | median); ps=$(echo "${results[peer_startup]}" | median)
go=$(echo "${results[game_startup_own]}" | median)

echo
echo "Prism Volley beside lbreakout2, Xvfb without a GPU, medians of $ROUNDS rounds of $SAMPLE s:"
echo
printf "| %-32s | %-12s | %-12s | %-5s | %-10s | %-6s |\n" state "Prism Volley" lbreakout2 ratio target ""
echo "|----------------------------------|--------------|--------------|-------|------------|--------|"
row "a game in progress (CPU)" "$(pct "$gg")" "$(pct "$pg")" "$(ratio "$gg" "$pg")" "<= 1.5" "$(within "$gg" "$pg" 1.5)"
row "the lobby / title menu (CPU)" "$(pct "$gl")" "$(pct "$pm")" "$(ratio "$gl" "$pm")" "<= 2" "$(within "$gl" "$pm" 2)"
row "the pause screen / title menu" "$(pct "$gp")" "$(pct "$pm")" "$(ratio "$gp" "$pm")" "<= 2" "$(within "$gp" "$pm" 2)"
row "resident memory in a game" "$(mb "$gr")" "$(mb "$pr")" "$(ratio "$gr" "$pr")" "<= 1.1" "$(within "$gr" "$pr" 1.1)"
row "exec to first drawn frame" "$gs ms" "$ps ms" "$(ratio "$gs" "$ps")" "< 150 ms" "$( [ "$gs" -ge 0 ] && [ "$gs" -lt 150 ] && echo 1 || echo 0)"
echo
echo "Prism Volley's own start-up figure (--time-startup, from the kernel's start time, 10 ms steps): $go ms"
exit "$failed"
