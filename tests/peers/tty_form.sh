#!/bin/bash
# The record form in a real terminal (tmux): the terminal's keys page, delete and end the form,
# and the form's screen is the one the headless host shows for the same keys.
set -euo pipefail
wintelun=$1
work=$(mktemp -d)
session=telun_form_$$
source "$(dirname "$0")/lib/tmux_session.sh"
printf '20 6\r\njmeno 2 2 0 10 58 10 32\r\n$\r\n' >"$work/lide.rdf"
cat >"$work/form.cmd" <<'PROG'
_openrw z, "lide.rda", "lide.rdf"
.if($stav > 0) .goto .form
.sets z.jmeno = "Adam"
.at z
.sets z.jmeno = "Bara"
.at z
.form:
_vstbegin f, z, "Lide"
-
3, 2, "Jmeno:", jmeno
$
_vst f
.open 1 out.txt
_read z, 2
.write 1 "2 deleted: " + z.#del
.close 1
.setn k = key(1)
PROG
start_session \
  "cd '$work' && '$wintelun' --tty --screen 720x480 --drive 'C=$work' form 'C:\\' 2>'$work/err'; echo \"EXIT=\$?\" > '$work/exit'; sleep 60"
wait_for "Jmeno: Adam"
tmux send-keys -t "$session" PageDown
wait_for "Jmeno: Bara"
tmux send-keys -t "$session" F8
wait_for "Zrušit větu?"
tmux send-keys -t "$session" a
wait_for "ZRUŠENÁ VĚTA"
wait_for "Jmeno: Bara"  # the painter may draw the title row before the item
# The form's rows as the terminal shows them, before Esc ends it.
screen | sed 's/ *$//' | head -4 >"$work/tty.txt"
tmux send-keys -t "$session" Escape
for _ in $(seq 1 100); do [ -f "$work/out.txt" ] && break; sleep 0.1; done
tmux send-keys -t "$session" Enter
for _ in $(seq 1 100); do [ -f "$work/exit" ] && break; sleep 0.1; done
grep -q 'EXIT=0' "$work/exit"
[ "$(tr -d '\r' <"$work/out.txt")" = "2 deleted: y" ] || { echo "out.txt: $(cat "$work/out.txt")"; exit 1; }

# The same keys on the headless host (the table as it was), the screen up to the deletion.
rm -f "$work/lide.rda"
printf '<SD><F8>a<FB>' >"$work/keys"  # F12 only redraws, as the terminal's form did
(cd "$work" && "$wintelun" --headless --screen 720x480 --drive "C=$work" --keys "$work/keys" \
   --screen-out "$work/headless.txt" form 'C:\' 2>/dev/null) || true
head -4 "$work/headless.txt" | sed 's/ *$//' >"$work/headless4.txt"
diff "$work/headless4.txt" "$work/tty.txt" || { echo "the terminal shows another form"; exit 1; }
echo "terminal form: ok"
