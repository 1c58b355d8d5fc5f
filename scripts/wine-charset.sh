# Sourced (POSIX sh) before starting Wine: Wine names the Unix files in the character set of the
# caller's locale, and in one that is not UTF-8 (the C locale of a bare shell, as in CI) a
# Russian file name cannot be made at all. So the character set becomes UTF-8 whatever the
# caller's locale; its regional formats are kept.
# shellcheck shell=sh
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    if [ -n "${LC_ALL:-}" ]; then
        LC_ALL=C.UTF-8
        export LC_ALL
    else
        LC_CTYPE=C.UTF-8
        export LC_CTYPE
    fi
fi
