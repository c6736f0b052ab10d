#!/bin/bash
# Runs one program test case on the headless host and compares what it left.
# Usage: run_case.sh WINTELUN CASE_DIR WORK_ROOT   (see README.md beside this script)
set -u
wintelun=$1 case_dir=$2 work_root=$3
bin_dir=$(dirname "$wintelun")
expected_names='^(args|host_args|keys|modes|screen\.expected|stdout\.expected|stderr\.expected|exit\.expected|absent|check\.sh|expect|README\.md)$'

modes=source
[ -f "$case_dir/modes" ] && modes=$(cat "$case_dir/modes")

fail() { echo "FAIL [$mode]: $*" >&2; status=1; }

status=0
for mode in $modes; do
  work="$work_root/$mode"
  rm -rf "$work" && mkdir -p "$work"
  for f in "$case_dir"/* "$case_dir"/.[!.]*; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    [[ $name =~ $expected_names ]] && continue
    cp -r "$f" "$work/"
  done

  if [ "$mode" != source ]; then
    # Compiled modes: every source becomes .cmp (/sr) or .crt (/rt) and the source goes away.
    flag=/sr; [ "$mode" = crt ] && flag=/rt
    for src in "$work"/*.cmd "$work"/*.prg; do
      [ -e "$src" ] || continue
      if ! (cd "$work" && "$bin_dir/tlcmp" $flag "$(basename "$src")" >/dev/null); then
        fail "tlcmp $flag $(basename "$src") failed"; continue
      fi
      rm -f "$src"
    done
  fi

  args=main; [ -f "$case_dir/args" ] && args=$(cat "$case_dir/args")
  # A name without an extension never finds a .crt file: name the start program's file.
  if [ "$mode" = crt ]; then
    first=${args%% *}; rest=${args#"$first"}
    [[ $first == *.* ]] || args="$first.crt$rest"
  fi
  host_args=; [ -f "$case_dir/host_args" ] && host_args=$(cat "$case_dir/host_args")
  keys=(); [ -f "$case_dir/keys" ] && keys=(--keys "$case_dir/keys")
  # The case's args are split by the shell on blanks; quotes in them are kept
  # for the run time's own command-line splitting.
  eval "set -- $host_args"
  (cd "$work" && exec timeout 60 "$wintelun" --headless --drive "C=$work" "${keys[@]}" \
      --screen-out "$work/.screen" "$@" $args >"$work/.stdout" 2>"$work/.stderr" </dev/null)
  code=$?

  want_exit=0; [ -f "$case_dir/exit.expected" ] && want_exit=$(cat "$case_dir/exit.expected")
  [ "$code" = "$want_exit" ] || fail "exit code $code, expected $want_exit"
  for stream in screen stdout stderr; do
    if [ -f "$case_dir/$stream.expected" ]; then
      diff -u "$case_dir/$stream.expected" "$work/.$stream" >&2 || fail "$stream differs"
    fi
  done
  if [ -d "$case_dir/expect" ]; then
    while IFS= read -r -d '' want; do
      rel=${want#"$case_dir/expect/"}
      if [ ! -f "$work/$rel" ]; then fail "missing file $rel"
      elif ! cmp -s "$want" "$work/$rel"; then
        fail "file $rel differs"; cmp "$want" "$work/$rel" >&2
      fi
    done < <(find "$case_dir/expect" -type f -print0)
  fi
  if [ -f "$case_dir/absent" ]; then
    while read -r rel; do
      [ -n "$rel" ] && [ -e "$work/$rel" ] && fail "file $rel should not exist"
    done < "$case_dir/absent"
  fi
  if [ -f "$case_dir/check.sh" ]; then
    (cd "$work" && WINTELUN="$wintelun" MODE="$mode" bash -e "$case_dir/check.sh") || fail "check.sh failed"
  fi
  [ $status = 0 ] || { echo "--- stderr of the run:" >&2; cat "$work/.stderr" >&2; }
done
exit $status
