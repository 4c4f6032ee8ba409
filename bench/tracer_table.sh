#!/usr/bin/env bash
# Prints the tracer's figures beside Embree's (when libembree-dev is installed),
# measured in one run: first hits on leaf canopies with the walk's visits,
# beams in packets of eight, the bounces of a scattering run replayed, the
# tracing structure's memory, a step's peak resident size at two grid sizes,
# and full scattering on one and two threads.
#   bench/tracer_table.sh            a million rays a case (a few minutes)
#   bench/tracer_table.sh --quick    a tenth of them
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build-release --target tracer_comparison > /dev/null
echo "machine: $(nproc) cores, $(uname -m); $(date -u +%Y-%m-%d)"
build-release/bench/tracer_comparison "$@"
