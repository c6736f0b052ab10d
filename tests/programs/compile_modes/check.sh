# The compiled modes leave only the compiled program beside where the source was.
case $MODE in
  source) test -f main.cmd ;;
  crt) test -f main.crt && test ! -e main.cmd ;;
  cmp) test -f main.cmp && test ! -e main.cmd ;;
esac
