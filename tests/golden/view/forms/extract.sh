#!/bin/sh
# Usage: extract.sh PAGE JSON ...: the data block of each page into a file of its own, and the
# page removed (its script and style are not what these cases test).
while [ $# -ge 2 ]; do
  awk '/<script type="application\/json" id="kalc-data">/ { on = 1; sub(/.*id="kalc-data">/, "") }
       on && /<\/script>/ { sub(/<\/script>.*/, ""); print; on = 0; next }
       on { print }' "$1" > "$2"
  rm "$1"
  shift 2
done
