#!/usr/bin/env bash
# The folders of src/ form a stack: a folder includes only itself and the
# folders of the floors below it, so no include runs up or sideways.
# usage: check_layers.sh SRC_DIR
set -eu
src=$1
# Floor of each folder, bottom first; folders on one floor do not include
# one another.
declare -A floor=([core]=0 [file]=1 [trac]=2 [rexx]=3 [frame]=4 [wav]=5 [audio]=5
                  [edit]=6 [fx]=6 [spectral]=6)
status=0
for dir in "$src"/*/; do
  name=$(basename "$dir")
  if [ -z "${floor[$name]+set}" ]; then
    echo "src/$name has no floor in the stack"
    status=1
    continue
  fi
  while IFS=: read -r file _ target; do
    to=${target%%/*}
    [ "$to" = "$name" ] && continue
    if [ -z "${floor[$to]+set}" ] || [ "${floor[$to]}" -ge "${floor[$name]}" ]; then
      echo "${file#"$src"/} includes $target: src/$to is not below src/$name"
      status=1
    fi
  done < <(grep -rHno '^#include "[a-z_]*/[^"]*"' "$dir" | sed 's/#include "\(.*\)"$/\1/')
done
[ $status -eq 0 ] && echo "includes follow the stack"
exit $status
