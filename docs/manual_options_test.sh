#!/usr/bin/env bash
# Fails unless the options the manual page's OPTIONS section lists are those `renumber --help`
# lists: an option added to either without the other fails here.
# Usage: docs/manual_options_test.sh PROGRAM MANUAL_PAGE
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$1"
page="$2"

# The tags of the OPTIONS section (the line after each .TP), without the roff escapes.
from_page="$(awk '
    /^\.SH / { in_options = ($2 == "OPTIONS") ; next }
    in_options && /^\.TP/ { tag = 1; next }
    in_options && tag { print; tag = 0 }' "$page" |
  sed -e 's/\\-/-/g' -e 's/\\f[A-Z(]*//g' -e 's/\\(..//g' |
  grep -oE '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^[^-]*//' | LC_ALL=C sort -u)"
from_help="$("$here/../scripts/help_options.sh" "$program" | LC_ALL=C sort -u)"

if [ -z "$from_page" ] || [ -z "$from_help" ]; then
    echo "FAIL: no options found (manual page: '${from_page}', --help: '${from_help}')"
    exit 1
fi
if [ "$from_page" != "$from_help" ]; then
    echo "FAIL: the manual page and --help list different options"
    echo "only in the manual page:"; LC_ALL=C comm -23 <(echo "$from_page") <(echo "$from_help") | sed 's/^/    /'
    echo "only in --help:"; LC_ALL=C comm -13 <(echo "$from_page") <(echo "$from_help") | sed 's/^/    /'
    exit 1
fi
echo "manual page and --help list the same options:" $from_page
