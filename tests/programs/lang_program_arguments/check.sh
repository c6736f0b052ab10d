# Standard input read through CON, and the grouping forms of the command line: groups and
# the home directory in either order are not arguments; a word in double quotes arrives
# as its words, one between at-signs as one word in double quotes with 0x02 for its blanks.
start=main
run() { "$WINTELUN" --headless --drive "C=$PWD" "$start" "$@" 2>/dev/null | head -1; }
[ "$(printf 'alpha\nbeta gamma\n' | "$WINTELUN" --headless --drive "C=$PWD" "$start" 'C:\' '{1}' 2>/dev/null | grep '^read')" = "$(printf 'read: [alpha]\nread: [beta gamma]')" ]
[ "$(run 'C:\' '{1}' </dev/null)" = "args: []" ]
[ "$(run '{1,init}' 'C:\' </dev/null)" = "args: []" ]
[ "$(run one two </dev/null)" = "args: [one two]" ]
[ "$(run '"a b"' c </dev/null)" = "args: [a b c]" ]
[ "$(run '@a b@' </dev/null)" = "$(printf 'args: ["a\002b"]')" ]
[ "$(run x '{2}' </dev/null)" = "args: [x]" ]
