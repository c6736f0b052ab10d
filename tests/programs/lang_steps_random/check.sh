# Random programs give the same files, screens, messages and exit codes with kept steps, with every
# statement run through its command (TELUN_KEPT_STEPS=0), and compiled (tlcmp /sr).
case_dir=$(dirname "$0")
tlcmp="$(dirname "$WINTELUN")/tlcmp"
python3 "$case_dir/random_programs.py" 60
mkdir -p steps commands compiled
for prog in prog*.cmd; do
  name=${prog%.cmd}
  "$tlcmp" /sr "$prog" >/dev/null
  for way in steps commands compiled; do
    rm -f out.txt
    code=0
    case $way in
      steps) "$WINTELUN" --headless --drive "C=$PWD" --screen-out "$way/$name.screen" "$name" 'C:\' ;;
      commands) TELUN_KEPT_STEPS=0 "$WINTELUN" --headless --drive "C=$PWD" --screen-out "$way/$name.screen" "$name" 'C:\' ;;
      compiled) "$WINTELUN" --headless --drive "C=$PWD" --screen-out "$way/$name.screen" "$name.cmp" 'C:\' ;;
    esac >"$way/$name.stdout" 2>"$way/$name.stderr" </dev/null || code=$?
    echo "$code" >"$way/$name.exit"
    [ -f out.txt ] && mv out.txt "$way/$name.out"
  done
  # A report names the program as it was started.
  sed -i "s/^$name\.cmp:/$name:/" "compiled/$name.stderr"
done
diff -r steps commands >&2
diff -r steps compiled >&2
