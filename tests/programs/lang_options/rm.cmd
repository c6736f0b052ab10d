.opena 1 out.txt
.write 1 "rm ran"
.close 1
.disable rm
