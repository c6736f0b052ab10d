#!/bin/bash
# Every record's checksum and the table checksum hold after the appends, rewrites and inserts.
set -e
"$WINTELUN" --table-info zbozi.rda > /dev/null
"$WINTELUN" --table-info kopie.rda > /dev/null
