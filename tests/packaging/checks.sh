# Counters and checks shared by the packaging test scripts; sourced, not run.
# A script may set case_name to say which case a failure belongs to, and ends
# with `checks_summary`, whose status is the test's.

passed=0
failed=0
fail() {
    echo "FAIL${case_name:+ [$case_name]}: $*"
    failed=$((failed + 1))
}
pass() {
    passed=$((passed + 1))
}
# check WHAT COMMAND...: WHAT should hold, and holds when COMMAND succeeds.
check() {
    what=$1
    shift
    if "$@"; then pass; else fail "expected: $what"; fi
}
checks_summary() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
