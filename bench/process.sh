#!/usr/bin/env bash
# Whole-process figures with public tools: start-up to the first wait, a long run of
# restarts (peak memory must not grow with them), and the processor used while waiting.
#   bench/process.sh [PATH_TO_KVARBUNYA]
set -euo pipefail
game=${1:-build/kvarbunya}
road='4xx1r'  # the right year, two pauses, the flight from the stranger, restart

restarts() {  # the title key, N restarts, then Escape at the last prompt
  { printf ' '; for ((i = 0; i < $1; i++)); do printf '%s' "$road"; done; printf '4xx1\033'; } > "$2"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== start-up to the title screen (stream console, end of input at once)"
/usr/bin/time -f '%e s wall, %M KiB peak' "$game" < /dev/null > /dev/null || true

for n in 1 1000 100000; do
  restarts "$n" "$tmp/keys"
  echo "== $n restarts"
  /usr/bin/time -f '%e s wall, %U s user, %M KiB peak' "$game" < "$tmp/keys" > /dev/null
done

echo "== processor used while waiting for a key, over 3 seconds"
mkfifo "$tmp/in"
"$game" < "$tmp/in" > /dev/null &
pid=$!
exec 3> "$tmp/in"
sleep 0.5
before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep 3
after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
echo "$((after - before)) clock ticks of $(getconf CLK_TCK) per second"
exec 3>&-
wait "$pid" || true
