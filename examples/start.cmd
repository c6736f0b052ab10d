.; The example application: a greeting, a framed window and a sum.
.xyz 1 2 "WinTELUN on Linux"
.asks name Your name:
.xyz 3 2 "Hello, " + name + "!"
.setn s = 0
.setn i = 0
.do(i < 10)
.setn i = i + 1
.setn s = s + i
.end_do
.xyz 5 2 "1 + 2 + ... + 10 = " + s
.asks key Press Enter to end
