#!/usr/bin/env bash
# Loads the bash completion in a bash of its own, as bash-completion would, and drives its
# function with the words of a command line, as bash does at a Tab; then checks what it offers.
# Usage: completion/renumber_test.sh COMPLETION_SCRIPT PROGRAM
set -euo pipefail
script="$(realpath "$1")"
program="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
touch BARBER.GPS NOTES.TXT ./-x.GPS 'two words.GPS'
mkdir new

failures=0
# Prints what the completion offers for the words given, the last being the one at the cursor,
# one offer a line, sorted.
offers() {
    bash --norc --noprofile -c '
        . "$1"; shift
        complete -p renumber | grep -q -- "-F _renumber renumber$" || { echo "not registered"; exit 1; }
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _renumber
        printf "%s\n" "${COMPREPLY[@]}"' bash "$script" "$@" | sed '/^$/d' | LC_ALL=C sort
}
check() {
    local expected="$1"; shift
    local got
    got="$(offers "$@")"
    if [ "$got" != "$(printf '%b' "$expected" | sed '/^$/d' | LC_ALL=C sort)" ]; then
        echo "FAIL: '$*<Tab>' offers:"; printf '%s\n' "$got" | sed 's/^/    /'
        echo "  expected:"; printf '%b\n' "$expected" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

files='-x.GPS\nBARBER.GPS\nNOTES.TXT\nnew\ntwo words.GPS'
#     offered                       the words, the last at the cursor
check '--start'                     renumber --st
check '--increment'                 renumber --inc
check '--quiet'                     renumber -s 10 --q
check "$files"                      renumber -s 10 ''
check "$files"                      renumber ''
check "$files"                      renumber BARBER.GPS ''
check 'BARBER.GPS'                  renumber B
check 'two words.GPS'               renumber tw
check ''                            renumber -s ''
check ''                            renumber --increment ''
check ''                            renumber --start = ''
check ''                            renumber --start =
check '-x.GPS'                      renumber -- -x
check "$files"                      renumber -q -- ''
check ''                            renumber --nothing-like-it

# Every option the program's --help lists is offered after "-", and nothing else.
check "$("$here/../scripts/help_options.sh" "$program")" renumber -

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "bash completion: every case offers what it should"
