.; Jumps forward and back, labels with statements on their line, a subroutine's local
.; label found before the global one of the same name, and a jump to the file's start.
.start_over: .ifdf done .goto finish
.open 1 out.txt
.setn n = 0
.goto forward
.write 1 "never"
.back: .write 1 "back n=" + n
.setn n = n + 1
.if(n < 3) .goto back
.call sub()
.goto again
.forward:
.write 1 "forward"
.goto back
.again:
.sett done
.goto .start_over
.finish:
.write 1 "finish"
.close 1
.exit
.same:
.write 1 "global same"
.return
.sub: ()
.goto same
.write 1 "never in sub"
.same:
.write 1 "local same"
.gosub .shared
.end_call
.shared:
.write 1 "shared"
.return
