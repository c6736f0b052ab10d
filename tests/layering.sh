#!/bin/bash
# Checks every #include "folder/..." of the sources against the arrows of layers.txt: a file
# may include its own folder's headers and those of the folders its folder builds on, directly
# or through others. Prints each include that breaks the layers and exits 1 when there is one.
# usage: layering.sh SRC_DIR
set -u
src=$1
declare -A deps reach
folders=()
while IFS= read -r line; do
  [[ $line =~ ^([a-z/]+):(.*)$ ]] || continue
  folders+=("${BASH_REMATCH[1]}")
  deps[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
done <"$src/layers.txt"

# What a folder reaches: itself and, recursively, what its arrows reach.
reach_of() {
  local f=$1 d
  [[ -n ${reach[$f]+x} ]] && return
  reach[$f]=" $f "
  for d in ${deps[$f]}; do
    reach_of "$d"
    reach[$f]+="${reach[$d]} "
  done
}
for f in "${folders[@]}"; do reach_of "$f"; done

# The folder a path belongs to: the longest folder of the table that holds it.
folder_of() {
  local path=$1 best= f
  for f in "${folders[@]}"; do
    [[ $path == "$f/"* && ${#f} -gt ${#best} ]] && best=$f
  done
  echo "$best"
}

bad=0
while IFS= read -r file; do
  rel=${file#"$src/"}
  own=$(folder_of "$rel")
  if [[ -z $own ]]; then echo "$rel: in no folder of layers.txt"; bad=1; continue; fi
  while IFS= read -r inc; do
    target=$(folder_of "$inc")
    [[ -z $target ]] && { [[ -e $src/$inc ]] && { echo "$rel: includes $inc, in no layer"; bad=1; }; continue; }
    [[ ${reach[$own]} == *" $target "* ]] || { echo "$rel ($own) includes $inc ($target)"; bad=1; }
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp' -o -name '*.inc' | sort)
exit $bad
