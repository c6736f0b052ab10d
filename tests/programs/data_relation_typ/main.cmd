.; %typ: a long file stopped with C at its first full page; then a short file with a form
.; feed (the page filled with empty lines, then the wait), a file that is not text and a
.; missing one; an empty answer ends the module.
.open 1 out.txt
%typ
dlouhy
%
.write 1 "after the long file"
cls
%typ
kratky
binar.txt
chybi
%
.write 1 "after typ"
.close 1
