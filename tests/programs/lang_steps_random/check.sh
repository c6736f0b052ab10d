# Random programs give the same files, screens, messages and exit codes with kept steps, with every
# statement run through its command (WINTELUN_KEPT_STEPS=0), and compiled to both forms (tlcmp /sr,
# tlcmp /rt).
case_dir=$(dirname "$0")
tlcmp="$(dirname "$WINTELUN")/tlcmp"
python3 "$case_dir/random_programs.py" 60
mkdir -p steps commands compiled transformed
for prog in prog*.cmd; do
  name=${prog%.cmd}
  "$tlcmp" /sr "$prog" >/dev/null
  "$tlcmp" /rt "$prog" >/dev/null
  for way in steps commands compiled transformed; do
    rm -f out.txt
    code=0
    case $way in
      steps) "$WINTELUN" --headless --drive "C=$PWD" --screen-out "$way/$name.screen" "$name" 'C:\' ;;
      commands) WINTELUN_KEPT_STEPS=0 "$WINTELUN" --headless --drive "C=$PWD" --screen-out "$way/$name.screen" "$name" 'C:\' ;;
      compiled) "$WINTELUN" --headless --drive "C=$PWD" --screen-out "$way/$name.screen" "$name.cmp" 'C:\' ;;
      transformed) "$WINTELUN" --headless --drive "C=$PWD" --screen-out "$way/$name.screen" "$name.crt" 'C:\' ;;
    esac >"$way/$name.stdout" 2>"$way/$name.stderr" </dev/null || code=$?
    echo "$code" >"$way/$name.exit"
    [ -f out.txt ] && mv out.txt "$way/$name.out"
  done
  # A report names the file the program was read from.
  sed -i "s/^$name\.cmp:/$name.cmd:/" "compiled/$name.stderr"
  sed -i "s/^$name\.crt:/$name.cmd:/" "transformed/$name.stderr"
done
diff -r steps commands >&2
diff -r steps compiled >&2
diff -r steps transformed >&2
