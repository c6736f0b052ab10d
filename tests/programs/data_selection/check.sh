#!/bin/bash
# Counting and summing read the table only: it still checks as it was written.
set -e
"$WINTELUN" --table-info zbozi.rda | grep -q .
