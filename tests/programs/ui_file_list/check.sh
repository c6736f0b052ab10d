# The folder was made, a.txt renamed to z.txt and then deleted; b.rda and c.txt stay.
[ -d data/new ] && [ ! -e data/a.txt ] && [ ! -e data/z.txt ] && [ -e data/b.rda ] && [ -e data/c.txt ] || {
  echo "files: $(ls -R data)" >&2; exit 1; }
