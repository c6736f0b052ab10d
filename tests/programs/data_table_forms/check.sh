#!/bin/bash
# The checksums hold in the tables written; the damaged table is left as it was (expect/).
set -e
"$WINTELUN" --table-info kniha.rda > /dev/null
"$WINTELUN" --table-info stara.dat > /dev/null
