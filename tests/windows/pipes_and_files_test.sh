#!/usr/bin/env bash
# renumber.exe under Wine through pipes and files: the new models, the batch reports and the
# dialogues are byte for byte those of the POSIX build on the benchmark's and the edge models
# and on every reminder; every failure gives its message and leaves the files as it should; a
# target held open by another program or read-only keeps its content; drive letters, names
# that differ in case, NUL as the new model, and the file a standard stream writes as the new
# model.
#   pipes_and_files_test.sh WINE_RUN RENUMBER_EXE HOLD_FILE_EXE REFERENCE_BUILD PACKAGE_MODELS
set -uo pipefail
wine_run="$(readlink -f "$1")" exe="$(readlink -f "$2")" hold="$(readlink -f "$3")"
reference="$(readlink -f "$4")" models="$(readlink -f "$5")"
linux="$reference/src/renumber/renumber"
for tool in "$linux" "$reference/bench/make_edge_model" "$reference/bench/make_model"; do
  [ -x "$tool" ] || { echo "missing $tool: build the POSIX tree $reference first"; exit 1; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/renumber-windows.XXXXXX")"
trap '[ -n "${KEEP:-}" ] || { chmod -R u+w "$work"; rm -rf "$work"; }' EXIT
cd "$work"
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*"; }
check() {  # check WHAT COMMAND...: passes when the command succeeds
  local what="$1"; shift
  if "$@"; then pass; else fail "$what"; fi
}
win() { "$wine_run" "$exe" "$@"; }

# Both programs in a directory of their own, from the same files; each one's outputs kept.
#   compare NAME STDIN_FILE ARGUMENTS...: renumbers with both and compares status, standard
#   output and error, and every file the run leaves.
compare() {
  local name="$1" input="$2"; shift 2
  rm -rf "l-$name" "w-$name"
  mkdir "l-$name" "w-$name"
  cp -p -- models/* "l-$name/" && cp -p -- models/* "w-$name/"
  (cd "l-$name" && "$linux" "$@" <"$work/$input" >"$work/l-$name.out" 2>"$work/l-$name.err"
   echo $? >"$work/l-$name.status")
  (cd "w-$name" && win "$@" <"$work/$input" >"$work/w-$name.out" 2>"$work/w-$name.err"
   echo $? >"$work/w-$name.status")
  check "$name: exit status $(cat l-$name.status) / $(cat w-$name.status)" cmp -s "l-$name.status" "w-$name.status"
  check "$name: standard output" cmp "l-$name.out" "w-$name.out"
  check "$name: standard error" cmp "l-$name.err" "w-$name.err"
  check "$name: the files left" diff -r "l-$name" "w-$name"
}

mkdir models
cp "$models"/BARBER.GPS models/
"$reference/bench/make_edge_model" models/EDGE.GPS >/dev/null
"$reference/bench/make_edge_model" models/LONG.GPS too-long >/dev/null
"$reference/bench/make_model" 3000000 models/BENCH.GPS >/dev/null
"$reference/bench/make_model" --reminders 3000000 models/REMIND.GPS >/dev/null
# One model for each reminder, and one for all of them at once.
printf '10 G FUNCTION RN1,D3\r\n .1,1/.5,2/1,3\r\n20 SEIZE A\r\n' > models/RANDOM.GPS
printf '10 TRANSFER .25,,AWAY\r\n' > models/FRACTION.GPS
printf '10 V1 VARIABLE X1+5*Q2\r\n' > models/VARIABLE.GPS
printf '10 RMULT 377,8779\r\n' > models/RMULT.GPS
cat models/RANDOM.GPS models/FRACTION.GPS models/VARIABLE.GPS models/RMULT.GPS > models/EVERY.GPS
: > models/EMPTY.GPS
printf 'NEVER TOUCHED\r\n' > models/KEPT.GPS
: > nothing

# ---- Byte for byte the POSIX build's ----
for model in BARBER EDGE LONG BENCH REMIND RANDOM FRACTION VARIABLE RMULT EVERY EMPTY; do
  compare "batch-$model" nothing "$model.GPS" NEW.GPS
  compare "batch-quiet-$model" nothing -q -s 100 -i 5 "$model.GPS" NEW.GPS
  compare "batch-stdout-$model" nothing "$model.GPS" -
  compare "batch-stdin-$model" "models/$model.GPS" - NEW.GPS
  printf '%s.GPS\r\nNEW.GPS\r\n10\r\n10\r\n\r\n' "$model" > "answers-$model"
  compare "dialogue-$model" "answers-$model" 
done
for counter in "9999990 1" "16777200 1" "-5 1" "100 -7" "0 .1" "7 0" "1E+38 1E+38" "&H1F 1D1"; do
  read -r start increment <<<"$counter"
  printf 'EDGE.GPS\nNEW.GPS\n%s\n%s\n\n' "$start" "$increment" > answers
  compare "dialogue-edge-from-$start-by-$increment" answers
done
# Refused answers, Redo from start, Overflow and Type mismatch, answers cut off by the end.
printf 'BARBER.GPS\nNEW.GPS\n1E39\n40000%%\n12x\n10\n1,000\n5\n' > answers-redo
compare "dialogue-redo-from-start" answers-redo
printf 'BARBER.GPS\nNEW.GPS\n10' > answers-cut
compare "dialogue-input-past-end" answers-cut

# ---- Failures: their messages and the files they leave ----
printf 'NONE.GPS\n' > answers-missing
compare "dialogue-missing-old-model" answers-missing
printf 'BARBER.GPS\nbarber.gps\n' > answers-same
printf 'BARBER.GPS\nBARBER.GPS\n' > answers-same-name
compare "dialogue-same-file" answers-same-name
printf 'BARBER.GPS\nMO+DEL.GPS\n' > answers-bad-name
compare "dialogue-bad-file-name" answers-bad-name
printf 'BARBER.GPS\nnodir/NEW.GPS\n' > answers-no-dir
compare "dialogue-path-not-found" answers-no-dir
printf '\n' > answers-empty
compare "dialogue-empty-file-spec" answers-empty
printf 'BARBER.GPS\nKEPT.GPS\n10\n' > answers-stopped
compare "dialogue-stop-keeps-the-existing-model" answers-stopped
printf 'BARBER.GPS\nPIPE:\n' > answers-pipe
compare "dialogue-pipe-device" answers-pipe
printf 'KYBD:\n' > answers-kybd
compare "dialogue-keyboard-device" answers-kybd
printf 'BARBER.GPS\nCONS:\n10\n10\n\n' > answers-cons
compare "dialogue-new-model-to-standard-output" answers-cons
compare "batch-missing-old-model" nothing NONE.GPS NEW.GPS
compare "batch-missing-directory" nothing BARBER.GPS nodir/NEW.GPS
compare "batch-same-file" nothing BARBER.GPS BARBER.GPS
compare "batch-bad-option" nothing -x BARBER.GPS NEW.GPS
compare "batch-one-operand" nothing BARBER.GPS
compare "batch-help" nothing --help
compare "batch-version" nothing --version

# ---- What only Windows has ----
mkdir win && cd win && cp ../models/BARBER.GPS . && "$linux" BARBER.GPS EXPECTED.GPS >/dev/null
# The batch report names the new model as given, whatever the spelling of its drive.
unix_dir="$(pwd)"
dos_dir="Z:$(printf '%s' "$unix_dir" | tr / '\\')"
for new in "$dos_dir\\DRIVE.GPS" "Z:DRIVE.GPS" "$(printf '%s' "$unix_dir" | tr / '\\')\\DRIVE.GPS" "drive.gps"; do
  rm -f DRIVE.GPS drive.gps
  win BARBER.GPS "$new" > report 2>&1
  check "drive name $new: status" [ $? -eq 0 ]
  check "drive name $new: new model" cmp -s EXPECTED.GPS "$(ls | grep -i '^drive.gps$')"
  check "drive name $new: report names it as given" grep -qF "$new:4: note: Random FUNCTION detected." report
done
# The same names in the dialogue: the drive's current directory, and the root of the drive.
rm -f DRIVE.GPS drive.gps
printf 'Z:BARBER.GPS\n%s\\DRIVE.GPS\n10\n10\n\n' "$dos_dir" | win > transcript 2>&1
check "dialogue with drive letters" cmp -s EXPECTED.GPS DRIVE.GPS
rm -f DRIVE.GPS
printf '%s\\BARBER.GPS\nz:drive.gps\n10\n10\n\n' "$(printf '%s' "$unix_dir" | tr / '\\')" | win > transcript 2>&1
check "dialogue from the root of the current drive" cmp -s EXPECTED.GPS "$(ls | grep -i '^drive.gps$')"
# A drive that does not exist.
printf 'Q:BARBER.GPS\nNEW.GPS\n' | win > transcript 2>&1
check "a missing drive is unavailable" grep -q "^Device unavailable in module TAVRO    at address " transcript
win BARBER.GPS 'Q:\NEW.GPS' > report 2>&1
check "a missing drive in the batch form: status 1" [ $? -eq 1 ]
check "a missing drive in the batch form: the message" grep -qF 'renumber: Q:\NEW.GPS: Device unavailable' report
# Names that differ in case name the same file, and so do a dot-dot name and a hard link.
cp EXPECTED.GPS PRECIOUS.GPS
ln PRECIOUS.GPS LINKED.GPS
for same in precious.gps Precious.Gps "..\\win\\PRECIOUS.GPS" LINKED.GPS; do
  printf 'PRECIOUS.GPS\n%s\n' "$same" | win > transcript 2>&1
  check "same file $same: refused" grep -q "^File already open in module TAVRO" transcript
  check "same file $same: kept" cmp -s EXPECTED.GPS PRECIOUS.GPS
done
# NUL, also with an extension, takes the whole model and is no file.
before="$(ls | sort)"
for device in NUL nul.gps NUL.TXT; do
  win BARBER.GPS "$device" > report 2>&1
  check "$device as the new model: status" [ $? -eq 0 ]
  check "$device as the new model: the report" grep -qF "$device: note: Please Set the ZELTRAN Compatibility Setting." report
done
check "no file was made for NUL" [ "$(ls | sort | grep -v '^report$')" = "$(printf '%s\n' "$before" | grep -v '^report$')" ]
# A name the shell passes in UTF-16 reaches the file system unchanged.
cp BARBER.GPS 'Café Ω.GPS'
win 'Café Ω.GPS' 'Nouveau Ω.GPS' > report 2>&1
check "a UTF-16 name: status" [ $? -eq 0 ]
check "a UTF-16 name: the new model" cmp -s EXPECTED.GPS 'Nouveau Ω.GPS'
check "a UTF-16 name: the report" grep -qF 'Nouveau Ω.GPS:4: note: Random FUNCTION detected.' report
# A read-only target: "Path/File access error", its content kept, nothing beside it.
cp EXPECTED.GPS READONLY.GPS && printf 'OLD CONTENT\r\n' > READONLY.GPS && chmod a-w READONLY.GPS
before="$(ls | sort)"
printf 'BARBER.GPS\nREADONLY.GPS\n' | win > transcript 2>&1
check "read-only target: the message" grep -q "^Path/File access error in module TAVRO" transcript
check "read-only target: kept" [ "$(cat READONLY.GPS)" = "$(printf 'OLD CONTENT\r')" ]
win BARBER.GPS READONLY.GPS > report 2>&1
check "read-only target, batch: status 1" [ $? -eq 1 ]
check "read-only target, batch: the message" grep -qF 'renumber: READONLY.GPS: Path/File access error' report
check "read-only target: nothing left beside it" [ "$(ls | sort | grep -v '^report$\|^transcript$')" = "$(printf '%s\n' "$before" | grep -v '^report$\|^transcript$')" ]
# A target another program holds open: "Permission denied", its content kept.
printf 'HELD CONTENT\r\n' > HELD.GPS
mkfifo holder-input
"$wine_run" "$hold" HELD.GPS < holder-input > holder-output 2>&1 &
holder=$!
exec 7> holder-input
for _ in $(seq 100); do grep -q held holder-output 2>/dev/null && break; sleep 0.1; done
check "the holder holds the file" grep -q held holder-output
printf 'BARBER.GPS\nHELD.GPS\n' | win > transcript 2>&1
check "held target: the message" grep -q "^Permission denied in module TAVRO" transcript
win BARBER.GPS HELD.GPS > report 2>&1
check "held target, batch: status 1" [ $? -eq 1 ]
check "held target, batch: the message" grep -qF 'renumber: HELD.GPS: Permission denied' report
check "held target: kept" [ "$(cat HELD.GPS)" = "$(printf 'HELD CONTENT\r')" ]
exec 7>&-
wait "$holder"
check "held target: nothing left beside it" [ -z "$(ls | grep renumber-unfinished)" ]
# A printer port of the prefix (a file of the build tree, see wine-run) takes the model, through
# \\.\LPT1; LPT1 alone, Windows' own name for the port, too.
ports="$(dirname "$wine_run")/wine-prefix/ports"
: > "$ports/LPT1"
printf 'BARBER.GPS\nlpt1:\n10\n10\n\n' | win > transcript 2>&1
check "LPT1: takes the new model" cmp -s EXPECTED.GPS "$ports/LPT1"
: > "$ports/LPT1"
win BARBER.GPS LPT1 > report 2>&1
check "LPT1 in the batch form takes the new model" cmp -s EXPECTED.GPS "$ports/LPT1"
check "no file was made for LPT1" [ ! -e LPT1 ]
printf 'BARBER.GPS\nSCRN:\n10\n10\n\n' | win > transcript 2>&1
check "SCRN: with standard output redirected shows the model there" grep -q "^60 TERMINATE 1" transcript
# The file that standard output or standard error writes, named as the new model, takes the
# model through that stream after what it held, as "-" writes it, and is never replaced. The
# redirections are cmd's, which open the file as Windows does: a standard handle that Wine
# makes of a Unix descriptor tells no volume in its FileIdInfo, so bash's is not known as the file.
dos_exe="Z:$(printf '%s' "$exe" | tr / '\\')"
in_cmd() { "$wine_run" cmd /c "$1"; }
{ printf 'earlier\r\n'; cat EXPECTED.GPS; } > expected-after-earlier
printf 'earlier\r\n' > LOG.TXT
in_cmd "$dos_exe BARBER.GPS LOG.TXT >> LOG.TXT 2> report"
check "the file of standard output as NEW: status" [ $? -eq 0 ]
check "the file of standard output as NEW: what it held, then the model" cmp -s expected-after-earlier LOG.TXT
check "the file of standard output as NEW: the report on standard error" \
  grep -qF "LOG.TXT: note: Please Set the ZELTRAN Compatibility Setting." report
printf 'earlier\r\n' > ERR.TXT
in_cmd "$dos_exe -q BARBER.GPS err.txt 2>> ERR.TXT > report"
check "the file of standard error as NEW: what it held, then the model" cmp -s expected-after-earlier ERR.TXT
# In the dialogue the transcript is the one CONS: gives, the model in its place.
printf 'BARBER.GPS\r\nCONS:\r\n10\r\n10\r\n\r\n' > answers-cons
printf 'BARBER.GPS\r\nTRANSCRIPT.TXT\r\n10\r\n10\r\n\r\n' > answers-own-file
"$linux" < answers-cons > cons-transcript
{ printf 'earlier\r\n'; sed 's/CONS:/TRANSCRIPT.TXT/' cons-transcript; } > expected-transcript
printf 'earlier\r\n' > TRANSCRIPT.TXT
in_cmd "$dos_exe < answers-own-file >> TRANSCRIPT.TXT"
check "the file of standard output as the dialogue's NEW: the transcript of CONS:" \
  cmp -s expected-transcript TRANSCRIPT.TXT
check "the file of a standard stream as NEW: nothing left beside it" [ -z "$(ls | grep renumber-unfinished)" ]
# Standard output that is the old model's own file would grow it without end: refused.
cp BARBER.GPS OWN.GPS
in_cmd "$dos_exe -q OWN.GPS - >> OWN.GPS 2> report"
check "the old model's file as standard output: status 1" [ $? -eq 1 ]
check "the old model's file as standard output: the message" grep -qF 'renumber: -: File already open' report
check "the old model's file as standard output: kept" cmp -s BARBER.GPS OWN.GPS
cd ..

# ---- Ctrl+C while the batch form reads its model from a pipe ----
# Wine turns SIGINT into the console's Ctrl+C event. It does not cancel a read that waits on a
# pipe (Windows does), so the break is acted on when the read returns, here at the end of the
# input: status 130, the existing new model kept, no unfinished file left. The process is the
# one started here.
mkdir break && cd break
printf 'PRECIOUS\r\n' > KEPT.GPS
mkfifo model-input
"$wine_run" "$exe" - KEPT.GPS < model-input > /dev/null 2>&1 &
breaking=$!
exec 8> model-input
printf '10 GENERATE 5\r\n' >&8
for _ in $(seq 100); do ls | grep -q renumber-unfinished && break; sleep 0.1; done
check "the run waits on the pipe with its unfinished file" [ -n "$(ls | grep renumber-unfinished)" ]
kill -INT "$breaking"
sleep 0.5
printf '20 TERMINATE 1\r\n' >&8
exec 8>&-
wait "$breaking"
check "Ctrl+C in the batch form: status 130" [ $? -eq 130 ]
check "Ctrl+C in the batch form: the existing new model kept" [ "$(cat KEPT.GPS)" = "$(printf 'PRECIOUS\r')" ]
check "Ctrl+C in the batch form: no unfinished file left" [ -z "$(ls | grep renumber-unfinished)" ]
cd ..

# ---- Standard input is never read past the answers ----
printf 'BARBER.GPS\r\nNEW.GPS\r\n10\r\n10\r\n\r\nTHE REST\n' > answers-shared
(cd "w-batch-BARBER" && { win > ../transcript-1; cat > ../rest; } < ../answers-shared)
check "the input after the answers is left to the next reader" [ "$(cat rest)" = "THE REST" ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
