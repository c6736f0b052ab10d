.; label shows which folder a drive stands for (the work folder is drive C:).
label
label c:
.onerr .bad
label nonsense
.bad:
.xyz 5 0 "bad drive: error " + $filerr
