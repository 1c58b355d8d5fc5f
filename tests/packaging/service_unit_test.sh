#!/bin/sh
# Checks the systemd unit of besedka-bot with systemd-analyze verify, its program pointed at the
# build's besedka-bot; reports the test skipped (77) without systemd-analyze.
# Usage: service_unit_test.sh <configured besedka-bot.service> <built besedka-bot>
set -u
unit=$1
program=$2
if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "skipped: systemd-analyze is not installed"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
sed "s|^ExecStart=[^ ]*|ExecStart=$program|" "$unit" >"$work/besedka-bot.service"
for setting in ProtectSystem=strict ProtectHome=yes NoNewPrivileges=yes PrivateTmp=yes \
               StateDirectory=besedka-bot DynamicUser=yes; do
    if ! grep -qx "$setting" "$work/besedka-bot.service"; then
        echo "FAIL: the unit lacks $setting"
        exit 1
    fi
done
if grep -q '^\[Install\]' "$work/besedka-bot.service" && ! grep -qx 'WantedBy=multi-user.target' "$work/besedka-bot.service"; then
    echo "FAIL: the unit is not wanted by multi-user.target when enabled"
    exit 1
fi
# The manual page it names is installed with the package, not yet here.
output=$(systemd-analyze verify --man=no "$work/besedka-bot.service" 2>&1)
status=$?
printf '%s\n' "$output"
# Other units of the machine may draw remarks; only this unit's own lines count.
if [ "$status" -ne 0 ] || printf '%s\n' "$output" | grep -q 'besedka-bot.service:'; then
    echo "FAIL: systemd-analyze verify does not accept the unit"
    exit 1
fi
echo "ok: systemd-analyze verify accepts the unit"
