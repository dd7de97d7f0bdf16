#!/usr/bin/env bash
# The shared object exports one entry point for each row of the function
# table and nothing else of its own, and needs no interpreter library of its
# own.
# usage: check_exports.sh LIBRARY FUNCTION_NAMES...
# FUNCTION_NAMES: the command (the program, after its emulator when cross
# built) that prints the table's names, one a line.
set -eu
lib=$1
shift
exported=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -v '^_' | sort)
expected=$("$@" | sort)
count=$(echo "$expected" | wc -l)
if [ "$exported" != "$expected" ]; then
  echo "exported symbols differ from the $count entry points of the function table:"
  diff <(echo "$expected") <(echo "$exported")
  exit 1
fi
if readelf -d "$lib" | grep NEEDED | grep -qi regina; then
  echo "the package is linked against an interpreter library"
  exit 1
fi
echo "$count entry points exported"
