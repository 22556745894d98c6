#!/usr/bin/env bash
# Runs an instrumented build of the program over the training jobs, so that
# its counts land in the profile folder (which the instrumented build names
# when it is compiled): the whole-process benchmark's table at 100 pages to
# PDF, the same table saved as a prepared report and that file exported
# again, and the protocol of the sample data file to PDF and to text.
#   scripts/train_profile.sh PROGRAM PROFILE_FOLDER
set -euo pipefail
program=$1
folder=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The counts of earlier runs would be added to.
rm -f "$folder"/*.gcda
export QT_QPA_PLATFORM=offscreen
sed 's/RowCount="40000"/RowCount="4000"/' "$here/bench/rows/rows.fr3" > "$work/rows.fr3"
"$program" --template "$work/rows.fr3" --export pdf --output "$work/rows.pdf" 2> /dev/null
"$program" --template "$work/rows.fr3" --save "$work/rows.fp3" 2> /dev/null
"$program" --open "$work/rows.fp3" --export pdf --output "$work/reopened.pdf"
"$program" "$here/examples/VantorProtocol.ini" --export pdf --output "$work/protocol.pdf"
"$program" "$here/examples/VantorProtocol.ini" --export txt --output "$work/protocol.txt"
echo "train_profile: $(ls "$folder"/*.gcda | wc -l) count files in $folder"
