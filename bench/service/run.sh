#!/usr/bin/env bash
# Order numbers per second against static templates per second, in one run of the release build
# of velmora-service, at 1, 4, 16 and 64 connections (wrk, 10 s each by default): at each count
# first a shop's order template (no database), then the order-number script on SQLite and on
# PostgreSQL. Every order number is part of a committed transaction whose log is synced to disk
# (SQLite synchronous=FULL, PostgreSQL synchronous_commit=on with fsync on), so the number rates
# are bounded by the disk's sync rate times the numbers that share a sync; the template rate
# shows what the same service does without the database. The ratio is numbers / templates at the
# same connection count.
#
# Then slow and idle clients: a service on SQLite (with its default 32 workers, and time-outs long
# enough that it keeps them all through the row) holds HALF-SENT connections that each sent half a request, and IDLE
# kept-alive connections that took one page each, while wrk asks for order numbers on 16
# connections: the p99 latency and errors of those ordinary requests, the service's resident
# memory before and with the held connections, and how many of them were still open at the end.
#
#   bench/service/run.sh [--duration 10s] [--connections "1 4 16 64"] [--databases "sqlite postgres"]
#                        [--held "1000 1000"] [--binary PATH] [--held-tool PATH]
#
# PostgreSQL: a throw-away cluster made with Debian's initdb (the postgresql package) in the work
# directory, run as the user postgres when this runs as root, on a unix socket only.
set -euo pipefail
cd "$(dirname "$0")/../.."

duration=10s connection_counts="1 4 16 64" databases="sqlite postgres" binary="" held="1000 1000" held_tool=""
while [ $# -gt 0 ]; do
  case "$1" in
    --duration) duration="$2"; shift 2 ;;
    --connections) connection_counts="$2"; shift 2 ;;
    --databases) databases="$2"; shift 2 ;;
    --held) held="$2"; shift 2 ;;
    --binary) binary="$2"; shift 2 ;;
    --held-tool) held_tool="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
command -v wrk >/dev/null || { echo "wrk is missing: run scripts/install-deps.sh" >&2; exit 1; }

if [ -z "$binary" ] || [ -z "$held_tool" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target velmora-service held_connections >/dev/null
  binary=${binary:-build/release/service/velmora-service}
  held_tool=${held_tool:-build/release/bench/service/held_connections}
fi
read -r held_half held_idle <<<"$held"

# The databases lie on the disk of the build tree, as real ones would; /tmp may be in memory,
# where a sync costs nothing.
mkdir -p build
work=$(cd "$(mktemp -d -p build bench-service-XXXXXX)" && pwd)
sockets=""   # PostgreSQL's socket directory: a short path of its own
pg_bin="" pg_user="" pg_url=""
declare -A service_pid=()
# Runs a PostgreSQL program as the server's user, in a directory that user can reach.
as_pg() { (cd "$work/pg" && if [ -n "$pg_user" ]; then runuser -u "$pg_user" -- "$@"; else "$@"; fi); }
cleanup() {
  if [ -n "${HELD_PID:-}" ]; then kill "$HELD_PID" 2>/dev/null || true; fi
  for pid in "${service_pid[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  if [ -n "$pg_bin" ] && [ -f "$work/pg/data/postmaster.pid" ]; then
    as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
  if [ -n "$sockets" ]; then rm -rf "$sockets"; fi
}
trap cleanup EXIT

start_postgres() { # sets pg_url: a fresh database
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
  [ -x "$pg_bin/initdb" ] || { echo "PostgreSQL's server is missing: run scripts/install-deps.sh" >&2; exit 1; }
  sockets=$(mktemp -d /tmp/velmora-bench-pg-XXXXXX)
  mkdir -p "$work/pg"
  if [ "$(id -u)" -eq 0 ]; then
    pg_user=postgres
    id "$pg_user" >/dev/null 2>&1 || pg_user=nobody
    chmod 755 "$work" # made private by mktemp; the server's user has to reach its data in it
    chown "$pg_user" "$work/pg" "$sockets"
  fi
  as_pg "$pg_bin/initdb" -D "$work/pg/data" -U velmora -A trust -E UTF8 --no-locale --no-instructions \
    >"$work/pg/initdb.log" 2>&1 || { cat "$work/pg/initdb.log" >&2; exit 1; }
  as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w \
    -o "-k $sockets -c listen_addresses= -c max_connections=20" start >/dev/null \
    || { cat "$work/pg/server.log" >&2; exit 1; }
  "$pg_bin/createdb" -h "$sockets" -U velmora orders
  pg_url="postgresql://velmora@/orders?host=$sockets"
}

declare -A base=() port=()
start_service() { # name db [option ...]; sets base[name] and port[name]
  local name=$1 db=$2
  shift 2
  cp -r service/site "$work/site-$name"
  "$binary" --listen 127.0.0.1:0 --site "$work/site-$name" --db "$db" --threads 64 "$@" \
    >"$work/$name.out" 2>"$work/$name.log" &
  service_pid[$name]=$!
  for _ in $(seq 200); do grep -q '^listening on' "$work/$name.out" 2>/dev/null && break; sleep 0.05; done
  local listening
  listening=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/$name.out")
  [ -n "$listening" ] || { echo "the service on $name did not start:" >&2; cat "$work/$name.log" >&2; exit 1; }
  base[$name]="http://127.0.0.1:$listening"
  port[$name]=$listening
}

rss_mb() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

for database in $databases; do
  case "$database" in
    sqlite) start_service sqlite "$work/orders.sqlite" ;;
    postgres) start_postgres; start_service postgres "$pg_url" ;;
    *) echo "unknown database: $database" >&2; exit 2 ;;
  esac
done
# The templates come from the first service: no database is involved.
first_database=${databases%% *}
static_base=${base[$first_database]}

number() { curl -s "$1/cgi-bin/scr101n.pl" | sed -n '/<\/center>/{n;p}' | tr -d '\r'; }

run_wrk() { # url connections -> "requests/s total errors p99-ms"
  local out threads=$(( $2 < 2 ? 1 : 2 ))
  out=$(wrk -t"$threads" -c"$2" -d"$duration" --latency "$1")
  echo "$out" >&2
  local rps total bad socket p99
  rps=$(echo "$out" | awk '/^Requests\/sec:/ {print $2}')
  total=$(echo "$out" | awk '/requests in/ {print $1}')
  bad=$(echo "$out" | awk '/Non-2xx or 3xx responses:/ {print $5}')
  socket=$(echo "$out" | awk '/Socket errors:/ {gsub(",", ""); print $4 + $6 + $8 + $10}')
  p99=$(echo "$out" | awk '$1 == "99%" { v = $2; f = 1
      if (v ~ /us$/) f = 0.001; else if (v ~ /ms$/) f = 1; else if (v ~ /m$/) f = 60000; else if (v ~ /s$/) f = 1000
      sub(/[a-z]+$/, "", v); printf "%.2f", v * f }')
  echo "$rps ${total:-0} $(( ${bad:-0} + ${socket:-0} )) ${p99:-0}"
}

failed=0
rows=()
declare -A number_ratio=() number_errors=()
for c in $connection_counts; do
  echo "== $c connections: static template $static_base/cgi-bin/sb101.htm" >&2
  read -r static_rps _ static_bad _ < <(run_wrk "$static_base/cgi-bin/sb101.htm" "$c")
  rows+=("| template (no database) | $c | $static_rps | $static_bad | 1.00 |")
  for database in $databases; do
    url=${base[$database]}
    first=$(number "$url")
    echo "== $c connections: order numbers on $database, $url/cgi-bin/scr101n.pl" >&2
    read -r rps total bad _ < <(run_wrk "$url/cgi-bin/scr101n.pl" "$c")
    last=$(number "$url")
    # Every answered request took a number of its own: the counter moved on by at least the
    # number of answers (more only by requests that wrk cut off at the end of its run).
    moved=$((last - first - 1))
    answered=$((total - bad))
    if [ "$moved" -lt "$answered" ]; then
      echo "ERROR: $database: $answered numbers answered but the counter moved only $moved" >&2
      failed=1
    fi
    ratio=$(awk -v n="$rps" -v s="$static_rps" 'BEGIN { printf "%.2f", n / s }')
    rows+=("| order numbers, $database | $c | $rps | $bad | $ratio |")
    number_ratio[$database,$c]=$ratio
    if [ "$bad" -ne 0 ] || [ "$static_bad" -ne 0 ]; then number_errors[$database,$c]=1; fi
  done
done

# Slow and idle clients beside ordinary requests: the held connections must stay open through the
# row, so this service's time-outs are longer than the row.
held_row=""
if [ "$held_half" -gt 0 ] || [ "$held_idle" -gt 0 ]; then
  start_service held "$work/held.sqlite" --threads 32 --read-timeout 600 --request-timeout 1200 \
    --keep-alive-timeout 600
  held_pid=${service_pid[held]}
  curl -s "${base[held]}/cgi-bin/scr101n.pl" >/dev/null
  rss_before=$(rss_mb "$held_pid")
  coproc HELD { "$held_tool" "${port[held]}" "$held_half" "$held_idle"; }
  read -r _ held_open <&"${HELD[0]}" || held_open=0
  rss_held=$(rss_mb "$held_pid")
  echo "== $held_open connections held ($held_half half-sent, $held_idle idle): order numbers at 16 connections" >&2
  read -r held_rps held_total held_bad held_p99 < <(run_wrk "${base[held]}/cgi-bin/scr101n.pl" 16)
  rss_after=$(rss_mb "$held_pid")
  exec {HELD[1]}>&-
  read -r _ _ still_open <&"${HELD[0]}" || still_open=0
  wait "$HELD_PID" 2>/dev/null || true
  held_row="| $held_half half-sent + $held_idle idle | 16 | $held_rps | $held_p99 | $held_bad | $rss_before | $rss_held / $rss_after | $still_open of $held_open |"
  if [ "$held_total" -eq 0 ]; then
    echo "ERROR: with the held connections no order number was answered in $duration" >&2
    held_row="| $held_half half-sent + $held_idle idle | 16 | 0 (none answered) | - | - | $rss_before | $rss_held / $rss_after | $still_open of $held_open |"
    failed=1
  elif [ "$held_bad" -ne 0 ] || awk -v p="$held_p99" 'BEGIN { exit !(p >= 100) }'; then
    echo "ERROR: with the held connections the order numbers had $held_bad errors and a p99 of $held_p99 ms" >&2
    failed=1
  fi
fi

echo
echo "velmora-service $(basename "$binary"), wrk $duration per row, $(nproc) cores; ratio: requests/s over the template's at the same connections"
echo
echo "| requests | connections | requests/s | errors | ratio to template |"
echo "|---|---:|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
for database in $databases; do
  if [ -n "${number_ratio[$database,16]:-}" ]; then
    verdict=$(awk -v r="${number_ratio[$database,16]}" 'BEGIN { print (r >= 0.5 ? "at least" : "BELOW") }')
    echo
    echo "order numbers on $database at 16 connections: ${number_ratio[$database,16]} of the template rate ($verdict 0.5)"
  fi
  for c in $connection_counts; do
    if [ -n "${number_errors[$database,$c]:-}" ]; then echo "errors at $c connections ($database or template)"; fi
  done
done
if [ -n "$held_row" ]; then
  echo
  echo "| connections held | ordinary connections | order numbers/s | p99 ms | errors | service MB before | MB held / after the row | held still open |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|"
  echo "$held_row"
fi
exit "$failed"
