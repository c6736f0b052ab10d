.; the file list's operations: F7 a new folder, F6 rename, Ins and Delete remove the marked
.; file, Alt+F2 only one extension, Alt+F5 the bytes, F3 chooses for the viewer ($stav 3)
.open 1 out.txt
.getfile f, "C:\data\*.*"
.write 1 "f=" + f + " " + $stav
.close 1
