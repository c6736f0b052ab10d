# Headless without keys there is no one to type at interactive mode: the run says where it
# looked for the start program and ends with exit code 3; the history file is still written.
cat > want.txt <<WANT
wintelun: start program nosuchprogram not found
looked for nosuchprogram.cmd, .prj, .prg, .cmp in
  the current directory $PWD
  C:\\ = $PWD/
WANT
diff -u want.txt .stderr
