.; Characters outside the internal set (UTF-8 source with its mark: each such sign is a
.; four-byte group in the text) in literals, statements after `;`, labels, conditions,
.; arguments, substitution and .parse: check.sh runs the same program with plain letters
.; in their place and wants the same lines.
.open 1 out.txt
.sets s = "x≤y•"; .write 1 "after ;: " + {s = "x≤y•" ? "ok" : "wrong"}
.goto .skok≥
.write 1 "goto: wrong"
.skok≥:
.write 1 "goto: ok"
.gosub .pod≠
.write 1 "gosub back"
.sets line = "−a ≥≤ c"
.parse w = line
.if(w = "−a" & line = "≥≤ c") .write 1 "parse: ok"
.parse w = line, "≤"
.if(w = "≥" & line = " c") .write 1 "parse with a sign as separator: ok"
.if(s = "x≤y•" & "≠" != "=") .write 1 "condition: ok"
.if(s ~= "X≤Y•") .write 1 "condition ~=: ok"
.ifnot(s = "x≤z•") .write 1 "ifnot: ok"
.if(t1("a≠b≥c", "≥") > t1("a≠b≥c", "≠")) .write 1 "t1: ok"
.es
.sets q = "'"≤)" + s'"
.ds
.if(q = "≤)x≤y•") .write 1 "substitution: ok"
.sets r = f("≥(", "≠,")
.if(r = "≥(|≠,") .write 1 "arguments: ok"
.xyz 1 0 "1≥2"; .write 1 "xyz: ok"
.setn <a⌾b> = 5
.if(<a⌾b> = 5) .write 1 "bracketed name: ok"
.sets k = "≤" <* a comment ≥ *> + "b"
.if(k = "≤b") .write 1 "comment: ok"
.close 1
.exit
.pod≠:
.write 1 "gosub: ok"
.return
.f: (a, b)
.return(a + "|" + b)
.end_call
