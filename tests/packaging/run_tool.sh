#!/bin/sh
# Runs a validator given as the command line, or reports the test skipped (77) when it is not installed.
tool=$1
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
fi
exec "$@"
