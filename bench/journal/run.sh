#!/usr/bin/env bash
# Builds the release preset's journal tool and benchmark, then runs the benchmark: a journal of
# 200,000 orders (about 220 MB) is generated and wc -l, Journal::read() of the last order, the
# in-process scan and the journal tool as whole processes (velmora-journal show of the last order,
# search finding one order, export csv and json, each with its peak memory) are timed on it, best
# and median of 5. Extra arguments go to journal_bench (--orders N, --runs R, --memory-orders N:
# the peak memory of scanning and of exporting a journal of N orders, e.g. 1000000 for about 1 GB).
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null
cmake --build --preset release --target velmora-journal journal_bench
build/release/bench/journal/journal_bench --tool build/release/src/app/velmora-journal "$@"
