.; getfilename and putfilename store into the variable named; a pull-down item text longer
.; than $vstpol is cut to its size
getfilename f C:\data\*.txt
.open 1 out.txt
.write 1 f + " " + $exstat
putfilename g vystup.txt
.write 1 g + " " + $exstat
.sets v = ""
.pdmenw v
Soubor s dlouhym jmenem polozky,S
$
.write 1 "[" + $vstpol + "] " + v
.close 1
