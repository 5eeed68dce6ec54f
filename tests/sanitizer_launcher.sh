#!/usr/bin/env bash
# Runs one test process of a sanitizer build. LeakSanitizer stops the process with ptrace at exit;
# on a loaded machine its tracer can die ("LeakSanitizer has encountered a fatal error") after every
# test passed and before any leak was looked at. Only that case runs the process once more: a
# failed test or a leak report fails as it stands.
set -u
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
if [ "$rc" -ne 0 ] \
  && grep -q "LeakSanitizer has encountered a fatal error" "$log" \
  && ! grep -q "LeakSanitizer: detected memory leaks" "$log" \
  && ! grep -q "^\[  FAILED  \]" "$log" \
  && ! grep -q "ERROR: AddressSanitizer\|runtime error:" "$log"; then
  echo "sanitizer_launcher: the leak checker's tracer died after a clean run; running once more"
  "$@"
  exit $?
fi
exit "$rc"
