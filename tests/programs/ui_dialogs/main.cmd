.open 1 out.txt
.; message boxes answered from the key script: n is No, Esc Cancel, Enter the default
.messagebox "Titulek", "Text" + char(18) + "druhý řádek", 3, 4
.write 1 "box=" + $stav
.setn b = msg("A", "B", 1, 2, 1)
.write 1 "msg=" + b
.setn b = msg("A", "B", 1, 4, 2)
.write 1 "default=" + b
.; the calendar: from 1.8.2022 Right, Down, PgUp (next month), then Enter
.setn d = kale(0, 0, 71641)
.write 1 "kale=" + d
.; pickers: a file below a directory, a directory, a drive
.getfile f, "C:\data\*.txt"
.write 1 "file=" + f
.getdir g
.write 1 "dir=" + g
.getdisk k
.write 1 "disk=" + k
.; clipboard pieces: piece 3 of two is empty
.putclip "one"
.putclips "two"
.getclip c, 2
.getclip e, 3
.getclip w
.write 1 "clip=" + c + " [" + e + "] " + strl(w)
.close 1
