.; menu_file.cmd (UTF-8 with its byte order mark): a menu source compiled and run as a cascade
cls
mm menu_file
%mnu menu_file, choice
.xyz 20,2,"Zvoleno: " + choice
.asks done Konec
