# Random programs give the same files, messages and exit codes with kept steps and with
# every statement run through its command (TELUN_KEPT_STEPS=0).
case_dir=$(dirname "$0")
python3 "$case_dir/random_programs.py" 60
for prog in prog*.cmd; do
  name=${prog%.cmd}
  for way in steps commands; do
    mkdir -p "$way"
    rm -f out.txt
    code=0
    if [ $way = steps ]; then
      "$WINTELUN" --headless --drive "C=$PWD" "$name" 'C:\' >"$way/$name.stdout" 2>"$way/$name.stderr" </dev/null || code=$?
    else
      TELUN_KEPT_STEPS=0 "$WINTELUN" --headless --drive "C=$PWD" "$name" 'C:\' >"$way/$name.stdout" 2>"$way/$name.stderr" </dev/null || code=$?
    fi
    echo "$code" >"$way/$name.exit"
    [ -f out.txt ] && mv out.txt "$way/$name.out"
  done
done
diff -r steps commands >&2
