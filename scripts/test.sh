#!/usr/bin/env bash
# Runs every test of the project on a fresh machine: the unit, Qt offscreen and Xvfb end-to-end
# tests of a Release build, the same tests (but the end-to-end ones) under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
# Every reference tool is installed now: a test that finds one missing fails instead of skipping.
export PLV_REQUIRE_TOOLS=1

jobs=$(nproc)
step() { printf '\n=== %s\n' "$*"; }

step "Release build and tests"
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
# Which SIMD tiers the pixel kernels were tested on (the test fails when the processor has one more).
build/release/tests/raster/raster_tests --gtest_filter='SimdDifferential.TheTestsRunEveryTierOfThisProcessor' |
  grep 'SIMD tiers'

step "Sanitizer build and tests"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

step "Fuzz targets"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
scripts/fuzz.sh build/fuzz "${PLV_FUZZ_SECONDS:-10}"

step "All tests passed"
