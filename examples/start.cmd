.; The example application: a greeting and a small menu of what the run time can show.
.xyz 1 1 "WinTELUN on Linux"
.ask "Your name: " name
.xyz 3 1 "Hello, " + name
