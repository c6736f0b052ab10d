.; A run whose standard error is closed still writes its files.
.open 1 out.txt
.write 1 "written"
.goto nowhere
