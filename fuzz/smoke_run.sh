#!/bin/sh
# A brief fuzzing run from the seeds: fuzzer, number of runs, seed folder. New inputs go to a
# scratch folder, so the checked-in seeds never change.
set -u
scratch=$(mktemp -d)
"$1" -runs="$2" "$scratch" "$3"
status=$?
rm -rf "$scratch"
exit $status
