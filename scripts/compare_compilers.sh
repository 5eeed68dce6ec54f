#!/usr/bin/env bash
# Builds the rules and qdr with clang (Release, no tests, no sanitizers) and checks that the gcc-built qdr
# given as the argument prints the same bytes for a few battles, maps and short campaigns.
#   scripts/compare_compilers.sh GCC_QDR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
GCC_QDR="$(realpath "$1")"
BUILD="$ROOT/build/clang"
JOBS="${QDR_JOBS:-$(nproc)}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DQDR_BUILD_TESTS=OFF \
  > /dev/null
cmake --build "$BUILD" -j "$JOBS" --target qdr
rm -rf "$BUILD/out_gcc" "$BUILD/out_clang"
"$ROOT/scripts/compare_reference.sh" "$GCC_QDR" "$BUILD/out_gcc" ci
"$ROOT/scripts/compare_reference.sh" "$BUILD/src/qdr" "$BUILD/out_clang" ci
if ! diff -r "$BUILD/out_gcc" "$BUILD/out_clang"; then
  echo "gcc and clang builds of qdr print different bytes" >&2
  exit 1
fi
echo "gcc and clang agree on $(ls "$BUILD/out_gcc" | wc -l) outputs"
