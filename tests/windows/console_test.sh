#!/usr/bin/env bash
# renumber.exe on the console, under Wine in tmux (a server of its own, -L): the four prompts,
# the editing keys, insert mode and its cursor, Ctrl+T, Redo from start, the reminders screen,
# the final key, Ctrl+C as a break; and the console's modes, cursor and code pages as they were
# found after the normal end, after an error report and after a break (console_probe watches).
#
# Wine's limits, which shape these tests:
# - Wine's console of a Unix terminal takes Home and End only as ESC [ H and ESC [ F (tmux sends
#   ESC [ 1 ~ and ESC [ 4 ~ for its keys), so those bytes are sent.
# - Esc followed at once by another key arrives as Alt with that key: Esc is followed by a pause.
# - Ctrl+C comes to the console control handler, never as a key event, and ahead of the keys
#   typed just before it, so the tests wait for the keys of an answer before they send it.
# - Wine sends no WINDOW_BUFFER_SIZE_EVENT when the window changes its size: the redraw at a new
#   size is tested on the display seam with a console in memory (console_window_display_test).
# - A Unix terminal that goes away (a closed tmux pane) ends the Wine process outright: Wine sends
#   no CTRL_CLOSE_EVENT, so the ending of a closed console window (the existing new model kept,
#   the unfinished one removed, status 129) cannot be seen here; it is the ending of SIGHUP,
#   which the POSIX build's tests cover.
#   console_test.sh WINE_RUN RENUMBER_EXE CONSOLE_PROBE_EXE PACKAGE_MODELS
set -uo pipefail
wine_run="$(readlink -f "$1")" exe="$(readlink -f "$2")" probe="$(readlink -f "$3")" models="$(readlink -f "$4")"
work="$(mktemp -d "${TMPDIR:-/tmp}/renumber-console.XXXXXX")"
socket="renumber-windows-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"
cp "$models/BARBER.GPS" "$models/BARBER2.GPS" .
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*"; screen | sed 's/^/  | /'; }
check() {
  local what="$1"; shift
  if "$@"; then pass; else fail "$what"; fi
}

session=0
screen() { tmux -L "$socket" capture-pane -p -t "run$session"; }
row() { screen | sed -n "$1p"; }
# Waits until row N shows TEXT exactly; false after 5 s.
row_is() {
  for _ in $(seq 100); do [ "$(row "$1")" = "$2" ] && return 0; sleep 0.05; done
  return 1
}
keys() { tmux -L "$socket" send-keys -t "run$session" "$@"; }
bytes() { tmux -L "$socket" send-keys -t "run$session" -H "$@"; }
# Waits until the screen shows `text` (a grep pattern); false after 10 s.
shows() {
  for _ in $(seq 200); do screen | grep -q -- "$1" && return 0; sleep 0.05; done
  return 1
}
# The program, in an 80 x 25 window, under the probe; the shell tells its status after it.
# A session of its own for each run, in the one server of the test, running COMMAND in the
# work folder and telling its status after it. The old session goes only once the new one
# stands: a server left without sessions exits, and a client that reaches it then fails with
# "server exited unexpectedly".
new_session() {
  local previous=$session
  session=$((session + 1))
  tmux -L "$socket" new-session -d -x 80 -y 25 -s "run$session" "cd '$work' && $1; echo STATUS=\$?; sleep 600"
  [ "$previous" -gt 0 ] && tmux -L "$socket" kill-session -t "run$previous"
}
start() {
  rm -f probe.log
  new_session "'$wine_run' '$probe' probe.log '$exe'"
  shows "ENTER OLD FILE SPEC:"
}
# The key has been taken when the cursor log or the screen has moved on; a little time for it.
settle() { sleep 0.3; }
restored() {  # every part of the console's state as found
  check "$1: the console's modes, cursor and code pages restored" \
    [ "$(grep -c restored probe.log)" -eq 6 ]
}
# The cursor of the editor is shown as a low underline (12) and, in insert mode, a half block (50).
cursor_logged() { grep -q "^cursor $1$" probe.log; }
not_ended() { ! grep -q "^exit" probe.log; }

# ---- A whole run with the editing keys ----
start
check "the first prompt on row 3, after two empty lines" row_is 3 "ENTER OLD FILE SPEC:"
keys "BARBER.GPX"; settle; keys BSpace; settle; keys "S"; settle
check "Backspace" row_is 3 "ENTER OLD FILE SPEC: BARBER.GPS"
keys Enter
check "the second prompt" shows "^ENTER NEW FILE SPEC:"
keys "XNEW.GP"; settle; bytes 1b 5b 48; settle; keys DC; settle   # Home (ESC [ H), Del
bytes 1b 5b 46; settle; keys "S"; settle                          # End (ESC [ F)
check "Home, Del and End" row_is 4 "ENTER NEW FILE SPEC: NEW.GPS"
keys Enter
check "the third prompt" shows "^STARTING LINE NUMBER:"
keys "abc def"; settle; keys C-Left; settle; keys C-End; settle
check "Ctrl+Left and Ctrl+End" row_is 5 "STARTING LINE NUMBER: abc"
keys C-Right; settle; keys Tab; settle; keys "|"; settle
check "Ctrl+Right to the end, Tab to the next stop of 8" row_is 5 "STARTING LINE NUMBER: abc     |"
keys Escape; sleep 0.5   # alone: Wine takes Esc with a key at once after it for Alt
check "Esc clears the answer" row_is 5 "STARTING LINE NUMBER:"
keys "0"; settle; keys Left; settle; keys IC; settle; keys "1"; settle
check "Ins makes typing insert" row_is 5 "STARTING LINE NUMBER: 10"
check "insert mode shows a half-height block" cursor_logged "shown 50"
check "overwrite mode shows a low underline" cursor_logged "shown 12"
keys C-t; settle
check "Ctrl+T shows the key labels on row 25" row_is 25 "1       2       3       4       5       6       7       8       9       10"
keys C-t; settle
check "a second Ctrl+T blanks row 25" row_is 25 ""
keys Enter
check "the fourth prompt" shows "^LINE NUMBER INCREMENT:"
keys "12x" Enter
check "a refused number: Redo from start" shows "^Redo from start"
check "and the prompt again, three rows further down" row_is 9 "LINE NUMBER INCREMENT:"
keys "1E39" Enter
check "Overflow" shows "^Overflow"
keys "10" Enter
check "the reminders screen" shows "^Done. Press <Enter>."
check "the progress line at row 5, column 20" row_is 5 "                   Renumbering the Line Numbers..."
check "the reminders" [ "$(screen | sed -n '8,12p')" = "$(printf 'Reminders:\n\nRandom FUNCTION detected. See Instructions.\nSee Instructions for Fractional Mode TRANSFERs.\nPlease Set the ZELTRAN Compatibility Setting.')" ]
check "the new model" cmp -s BARBER2.GPS NEW.GPS
sleep 0.5
check "the run waits for the final key" not_ended
keys Enter
check "the final Enter ends the run" shows "^STATUS=0"
restored "normal end"
check "the normal end: exit 0" grep -q "^exit 0$" probe.log

# ---- An error report, its key wait ----
start
keys "NONE.GPS" Enter; shows "^ENTER NEW FILE SPEC:"; keys "NOTMADE.GPS" Enter
check "the report of a missing old model" shows "^File not found in module TAVRO    at address [0-9A-F]\{4\}:[0-9A-F]\{4\}$"
check "the key wait after the report" shows "^Hit any key to return to system"
sleep 0.3; keys "q"
check "any key ends it" shows "^STATUS=1"
restored "error report"
check "no new model was made" [ ! -e NOTMADE.GPS ]

# ---- Ctrl+C as a break, the existing new model kept ----
printf 'PRECIOUS\r\n' > KEPT.GPS
start
keys "BARBER.GPS" Enter; shows "^ENTER NEW FILE SPEC:"; keys "KEPT.GPS" Enter
shows "^STARTING LINE NUMBER:"
keys "abc"; settle; bytes 1b 5b 48; settle; keys C-c
check "Ctrl+C writes *Break* after the answer, wherever the cursor was" shows "^STARTING LINE NUMBER: abc\*Break\*$"
check "the key wait after the break" shows "^Hit any key to return to system"
sleep 0.3; keys "x"
check "a break ends with status 130" shows "^STATUS=130"
restored "break"

check "the existing new model is kept" [ "$(cat KEPT.GPS)" = "$(printf 'PRECIOUS\r')" ]
check "no unfinished file is left" [ -z "$(ls | grep renumber-unfinished)" ]

# ---- Keys at the console, the dialogue to a file: the answers echo on the screen ----
rm -f NEW.GPS
new_session "'$wine_run' '$exe' > transcript.txt"
sleep 1; keys "BARBER.GPS"
check "an answer typed at the console echoes there" shows "BARBER.GPS"
keys Enter "NEW.GPS" Enter "10" Enter "10" Enter
for _ in $(seq 100); do grep -q "Done. Press" transcript.txt 2>/dev/null && break; sleep 0.05; done
keys Enter
check "the run with its dialogue in a file ends well" shows "^STATUS=0"
check "the file holds each prompt with its answer" \
  grep -q "^ENTER OLD FILE SPEC: BARBER.GPS"$'\r'"$" transcript.txt
check "and the new model is made" cmp -s BARBER2.GPS NEW.GPS

# ---- Windows' own CON as the new model: the console itself, never a file ----
new_session "'$wine_run' '$exe' -q BARBER.GPS con.gps"
check "con.gps shows the new model on the console" shows "^60 TERMINATE 1"
check "con.gps: the run ends well" shows "^STATUS=0"
check "con.gps: no file of that name" [ ! -e con.gps ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
