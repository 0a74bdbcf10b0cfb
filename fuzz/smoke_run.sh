#!/bin/sh
# A brief fuzzing run from the seeds: fuzzer, number of runs, seed folder, then any further
# options of the fuzzer. New inputs go to a scratch folder, so the checked-in seeds never change.
# The run's random seed is fixed (VELORIN_FUZZ_SEED, 1 by default), so that a failure replays
# with the command printed first.
set -u
fuzzer=$1
runs=$2
seeds=$3
shift 3
seed=${VELORIN_FUZZ_SEED:-1}
scratch=$(mktemp -d)
echo "replay: $fuzzer -seed=$seed -runs=$runs $* <empty folder> $seeds"
"$fuzzer" -seed="$seed" -runs="$runs" "$@" "$scratch" "$seeds"
status=$?
rm -rf "$scratch"
exit $status
