#!/usr/bin/env bash
# movrelta-cli.exe under Wine, byte for byte: Japanese keys as arguments and
# on standard input, messages on standard error, the exit statuses, output
# through a pipe. The same calls check the em++-built movrelta-cli.js under
# node (EMULATOR node).
#   cli-checks.sh EMULATOR EXE [NATIVE]
# With NATIVE (the program built for this system) every call is also run
# there and both must print the same bytes and end with the same status.
set -uo pipefail

emulator=$1
exe=$2
native=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run INPUT ARGS... : runs the program, leaving out, err and status in $work.
run() {
  local input=$1
  shift
  printf '%s' "$input" | "$emulator" "$exe" "$@" >"$work/out" 2>"$work/err"
  echo $? >"$work/status"
}

# check NAME STATUS OUT ERR INPUT ARGS...
check() {
  local name=$1 status=$2 out=$3 err=$4 input=$5
  shift 5
  checks=$((checks + 1))
  run "$input" "$@"
  [ "$(cat "$work/status")" = "$status" ] || fail "$name: status $(cat "$work/status"), expected $status"
  [ "$(od -An -c "$work/out")" = "$(printf '%s' "$out" | od -An -c)" ] ||
    fail "$name: standard output" $'\n'"$(od -c "$work/out")"
  [ "$(od -An -c "$work/err")" = "$(printf '%s' "$err" | od -An -c)" ] ||
    fail "$name: standard error" $'\n'"$(od -c "$work/err")"
  if [ -n "$native" ]; then
    printf '%s' "$input" | "$native" "$@" >"$work/native-out" 2>"$work/native-err"
    echo $? >"$work/native-status"
    cmp -s "$work/out" "$work/native-out" && cmp -s "$work/err" "$work/native-err" &&
      cmp -s "$work/status" "$work/native-status" || fail "$name: differs from $native"
  fi
}

zero=$'   0日   0時   0分  \n'
usage=$'Try \'movrelta-cli --help\' for more information.\n'

check "Japanese keys as an argument" 0 $'   1日   0時   0分  \n' "" "" '2時37分+5時10分='
check "RPN, escapes" 0 $'   0日   2時   0分 -\n' "" "" -rpn '1日\r2時-'
check "one line per argument" 0 $'   0日   1時   7分  \n   0日   1時  27分  \n' "" "" \
  --mode 2 '1時7分+' '20分='
check "keys on standard input" 0 "$zero"$'   0日   3時   0分  \n   0日   7時   0分  \n' "" \
  $'3時\n+\n4時=\n'
check "CRLF lines on standard input" 0 "$zero"$'   1日   0時   0分  \n' "" $'1日\r\n\\r\r\n'
check "a key fails" 1 "$zero" $'\'\' は整数ではありません.\n' "" --unit '' '1日+'
check "a Japanese unit in the message" 1 "$zero" $'\'１５\' は整数ではありません.\n' "" \
  --unit '１５' '37分+'
check "trace" 0 \
  '{"key": "日", "result": "   0日   0時   0分  ", "entry": "   0日   0時   0分", "memory": "", "operator": "", "mode": 0, "error": null}'$'\n' \
  "" "" --trace '日'
check "unknown option" 2 "" $'movrelta-cli: unrecognized option \'-5時\'\n'"$usage" "" '-5時'
check "unknown escape" 2 "$zero" $'movrelta-cli: unknown escape \'\\q\'\n'"$usage" "" '=' '\q'
check "invalid UTF-8 on line 2, later lines processed" 1 \
  $'   1日   0時   0分  \n   1日   0時   0分  \n   0日   3時   0分  \n' \
  $'movrelta-cli: line 2: input is not valid UTF-8\n' $'1日=\n\xff\n3時=\n'
check "a line over the limit, later lines processed" 1 \
  $'   1日   0時   0分  \n   1日   0時   0分  \n   0日   3時   0分  \n' \
  $'movrelta-cli: line 2: line longer than 1048576 keys\n' \
  $'1日=\n'"$(head -c 1100000 /dev/zero | tr '\0' c)"$'\n3時=\n'
check "no input" 0 "" "" ""
check "amounts: a timesheet's column on standard input" 0 $'13:15\n' "" \
  $'開始\t終了\r\n18:00\t19:30\r\n1:30\r\n\r\n1時間半\r\n9:00〜17:45\r\n' --amounts --format hm
check "amounts as arguments, a span by columns with a break" 0 $'   1日   1時  45分  \n' "" "" \
  -A '1:30' $'9:00\t17:45\t0:45'
check "amounts: a bad row, no result" 1 "" \
  $'movrelta-cli: line 2: \'7,5\' は時間として読めません.\n' $'1:30\n7,5\n2:30\n' -A
check "amounts: the tape" 0 \
  $'key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,result_minutes,result_hours\nplus,0日0時37分,37,0日0時30分,30,15,down,0日0時30分,30,0.50\nplus,0日0時37分,37,0日0時45分,45,15,up,0日1時15分,75,1.25\n' \
  "" "" -A --tape '0:37' '０：３７'

# A pipe rather than a file, and both streams into it in the order written.
checks=$((checks + 1))
out=$("$emulator" "$exe" --unit '' '1日+' '2時=' 2>&1 </dev/null | od -An -c)
message=$'\'\' は整数ではありません.\n'
expected=$(printf '%s' "$message$zero$message$zero" | od -An -c)
[ "$out" = "$expected" ] || fail "through a pipe: $out"

# Failed writes: a status of their own and the reason, as on other systems.
ioCheck() {
  local name=$1 expected=$2 got
  checks=$((checks + 1))
  got=$(cat "$work/err"; cat "$work/status")
  [ "$got" = "$expected" ] || fail "$name: $got"
}
"$emulator" "$exe" 1日 >/dev/full 2>"$work/err"
echo $? >"$work/status"
ioCheck "a full disk" $'movrelta-cli: write error: No space left on device\n3'
# node opens /dev/null in place of a closed standard stream before the
# program starts, so there the program cannot see it closed.
under_node=false
[ "$(basename "$emulator")" = node ] && under_node=true
if ! $under_node; then
  "$emulator" "$exe" 1日 2>"$work/err" >&-
  echo $? >"$work/status"
  ioCheck "no standard output" $'movrelta-cli: write error: Bad file descriptor\n3'
fi
# Endless input: only the broken pipe can end the run.
(
  trap '' PIPE
  yes 1日 2>/dev/null | { "$emulator" "$exe" 2>"$work/err"; echo $? >"$work/status"; } |
    head -c 1 >/dev/null
)
ioCheck "a pipe closed early" $'movrelta-cli: write error: Broken pipe\n3'

# Help: the whole text, LF line ends only.
checks=$((checks + 1))
run "" --help
if [ "$(cat "$work/status")" != 0 ] || ! head -1 "$work/out" | grep -q '^Usage: movrelta-cli' ||
  grep -q $'\r' "$work/out"; then
  fail "--help"
fi

# A console: Wine gives the program one when it runs in a terminal, here a
# pseudo-terminal made by script(1). The texts must arrive as the same
# characters (Wine's console writes them to the terminal in UTF-8); the
# console's own cursor and line-erasing sequences are taken out.
if ! $under_node && command -v script >/dev/null 2>&1; then
  checks=$((checks + 1))
  command=$(printf '%q %q %q; %q %q --unit x %q' "$emulator" "$exe" '2時37分+5時10分=' \
    "$emulator" "$exe" '1日+')
  expected=$'   1日   0時   0分\n\'x\' は整数ではありません.\n   0日   0時   0分'
  # Under a heavy load Wine's console has once lost a whole run's output in
  # CI, and the same build passed again at once; a second try
  # tells that apart from a real fault, which fails both times.
  for try in 1 2; do
    shown=$(script -qec "$command" /dev/null </dev/null 2>&1 | tr -d '\r' |
      sed 's/\x1b\[[0-9;?]*[A-Za-z]//g')
    [ "$shown" = "$expected" ] && break
    echo "console try $try printed:"$'\n'"$shown" >&2
  done
  [ "$shown" = "$expected" ] || fail "on a console:"$'\n'"$shown"
fi

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
