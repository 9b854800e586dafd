#!/usr/bin/env bash
# Installs the build into a scratch prefix, builds the example application against the
# installed package, and runs it: it must pick a place.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log"
cmake -S "$source/examples/pick_a_place" -B "$scratch/example" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
  -DCMAKE_BUILD_TYPE=Release > "$scratch/configure.log"
cmake --build "$scratch/example" -j 4 > "$scratch/build.log" || { cat "$scratch/build.log"; exit 1; }
output=$("$scratch/example/pick_a_place")
echo "$output"
grep -q "^picked " <<< "$output"
