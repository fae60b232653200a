#!/usr/bin/env bash
# Builds the program, the stand-in libraries and the tests (no benchmarks)
# with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $ASAN_BUILD_DIR) and runs every test there, headless. Any finding fails.
#   --build-only   only the build (CI builds it while the normal suite runs)
#   --test-only    only the tests of an earlier build
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ASAN_BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}
step=${1:-all}

# Leak detection off: the Firebird client keeps its allocations until the
# process ends and LeakSanitizer cannot stop the engine's threads.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen

if [ "$step" != "--test-only" ]; then
  bash scripts/setup.sh
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDINIWEB_SANITIZE=ON -DORDINIWEB_BENCH=OFF >/dev/null
  cmake --build "$BUILD" -j"$JOBS"
fi
if [ "$step" != "--build-only" ]; then
  cd "$BUILD"
  ctest --output-on-failure -j"$JOBS" --timeout 900
fi
