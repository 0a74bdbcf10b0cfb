#!/bin/sh
# A brief fuzzing run from the seeds: fuzzer, number of runs, seed folder, then any further
# options of the fuzzer. New inputs go to a scratch folder, so the checked-in seeds never change.
set -u
fuzzer=$1
runs=$2
seeds=$3
shift 3
scratch=$(mktemp -d)
"$fuzzer" -runs="$runs" "$@" "$scratch" "$seeds"
status=$?
rm -rf "$scratch"
exit $status
