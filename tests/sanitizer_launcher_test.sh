#!/usr/bin/env bash
# The launcher runs a process again only when the leak checker's tracer died after a clean run.
set -u
launcher="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail=0
# A fake test process: prints the given text on its first run, then exits with the given codes.
fake() {
  cat > "$dir/fake.sh" <<FAKE
#!/usr/bin/env bash
n=\$(cat "$dir/count" 2>/dev/null || echo 0); echo \$((n + 1)) > "$dir/count"
if [ "\$n" = 0 ]; then printf '%b\n' "$1"; exit $2; fi
exit $3
FAKE
  chmod +x "$dir/fake.sh"; rm -f "$dir/count"
}
expect() {  # name, wanted exit code, wanted runs
  "$launcher" "$dir/fake.sh" > /dev/null; rc=$?
  runs=$(cat "$dir/count")
  if [ "$rc" != "$2" ] || [ "$runs" != "$3" ]; then echo "FAIL $1: exit $rc after $runs runs"; fail=1; fi
}
fake "==1==LeakSanitizer has encountered a fatal error." 1 0;  expect tracer-death-reruns 0 2
fake "==1==LeakSanitizer has encountered a fatal error." 1 1;  expect second-failure-stands 1 2
fake "[  FAILED  ] A.B\n==1==LeakSanitizer has encountered a fatal error." 1 0; expect failed-test-stands 1 1
fake "ERROR: LeakSanitizer: detected memory leaks" 23 0;       expect leak-stands 23 1
fake "ok" 0 1;                                                 expect pass-runs-once 0 1
exit $fail
