#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer tree (Debug, AddressSanitizer with leak
# checking, UndefinedBehaviorSanitizer) in build-asan/ and runs every test through CTest.
# A sanitizer report in any process the tests start fails the run.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh build-asan Debug -DKESTROVA_SANITIZE=ON

root=$PWD
reports=$root/build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# Reports go to files as well as failing the process, so one from a child process that a test
# does not watch (the capsule process, the program under Xvfb) is not lost.
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
# offscreen is the default for Qt tests; X11 and D-Bus tests wrap themselves.
export QT_QPA_PLATFORM=offscreen

status=0
(cd build-asan && ctest --output-on-failure --timeout 300 -j2) || status=$?
# The Win32 side of the platform layer, cross-compiled with MinGW and run under Wine.
./scripts/windows-check || status=$?

if compgen -G "$reports/*" >/dev/null; then
  echo "Sanitizer reports:"
  for report in "$reports"/*; do
    echo "==== $report"
    cat "$report"
  done
  status=1
fi
exit $status
