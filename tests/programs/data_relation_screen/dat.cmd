dat objedn!zakazn(id=zakaznik)
