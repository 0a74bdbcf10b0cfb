#!/bin/sh
# The smoke run of a fuzz target: fuzzer, runs of each input, seed folder, then any further
# options of the fuzzer. Every checked-in seed (the inputs that once failed are kept among them) is
# replayed that many times and nothing is mutated, so each run executes the same inputs whatever
# the machine's load. Leaks are checked once, at the end, after the application's queued work was
# delivered (fuzz_app.cpp), not after each input, when what an input posted may still wait. An
# explorative run is a command of its own (README).
set -u
fuzzer=$1
runs=$2
seeds=$3
shift 3
echo "replay: $fuzzer -runs=$runs -detect_leaks=0 $* $seeds/*"
exec "$fuzzer" -runs="$runs" -detect_leaks=0 "$@" "$seeds"/*
