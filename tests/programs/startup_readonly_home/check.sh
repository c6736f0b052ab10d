# The home directory could not be made: the run went on read-only and wrote no station files.
test "$(cat blocker)" = "plain file"
! ls atp*.his 2>/dev/null
