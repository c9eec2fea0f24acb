#!/usr/bin/env bash
# Prints the options that `renumber --help` lists, one a line, sorted: those of its usage lines
# and those at the start of its option lines ("  -s, --start=NUMBER  ..."). The tests of the
# manual page and of the shell completion compare their options with these.
# Usage: scripts/help_options.sh PROGRAM
set -euo pipefail
"$1" --help | awk '
  /^Usage:/ { usage = 1 }
  usage && /^$/ { usage = 0 }
  # An option line: blanks, then the options and their values up to two blanks or more.
  !usage && /^ +-/ { sub(/^ +/, ""); sub(/  .*/, ""); text = text " " $0; next }
  usage { text = text " " $0 }
  END {
    n = split(text, words, /[][ |,=]+/)
    for (i = 1; i <= n; i++) if (words[i] ~ /^--?[A-Za-z][A-Za-z0-9-]*$/) print words[i]
  }' | sort -u
