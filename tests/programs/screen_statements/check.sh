# A missing closing parenthesis of .okno( is run-time error 23.
grep -q "error 23: Chybí uzavírací závorka" .stderr
