#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what an application gets: only the public
# headers; the README's first program (built as the README shows it) picks a place; the
# desktop example shows the picker in a window (SDL's offscreen driver, so no display is
# needed), draws it into a PNG and picks a place in German. Both are built against the
# installed package only.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The screen's internals stay inside the SDK.
for internal in placepicker/screen/NVXPlacePickerContentViewController.h placepicker/list \
                placepicker/resources demo render; do
  [ ! -e "$prefix/include/$internal" ] || fail "installs $internal"
done
for public in placepicker/VorlenPlacePicker.h placepicker/testing/NVXPlacePickerTestDriver.h \
              desktop/NVXDesktopPicker.h desktop/NVXWindowImage.h; do
  [ -f "$prefix/include/$public" ] || fail "does not install $public"
done

# The README's first code block is the example program, word for word.
example=$scratch/pick_a_place
mkdir -p "$example"
cp "$source/examples/pick_a_place/CMakeLists.txt" "$example/"
awk '/^```cpp$/ { inside = 1; next } inside && /^```$/ { exit } inside { print }' \
  "$source/README.md" > "$example/main.cpp"
diff -u "$source/examples/pick_a_place/main.cpp" "$example/main.cpp" \
  || fail "the README's first program is not examples/pick_a_place/main.cpp"

build_example() {
  local name=$1 from=$2
  cmake -S "$from" -B "$scratch/$name-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release > "$scratch/$name-configure.log" \
    || { cat "$scratch/$name-configure.log"; fail "$name does not configure"; }
  cmake --build "$scratch/$name-build" -j 4 > "$scratch/$name-build.log" \
    || { cat "$scratch/$name-build.log"; fail "$name does not build"; }
}
build_example pick_a_place "$example"
build_example desktop_picker "$source/examples/desktop_picker"

# The libraries look for the database in the prefix they were configured for; this one is a
# scratch prefix, so the README's program is told through the environment and the desktop
# example through its configuration.
database=$prefix/share/LocaraPlaces/places.db
[ -f "$database" ] || fail "does not install the places database"
output=$(NVX_PLACES_DATABASE=$database "$scratch/pick_a_place-build/pick_a_place")
echo "$output"
grep -q "^picked " <<< "$output" || fail "the README's program picked nothing"

output=$(SDL_VIDEODRIVER=offscreen "$scratch/desktop_picker-build/desktop_picker" \
           --play "$scratch/window.png" --db "$database")
echo "$output"
grep -q "^picked " <<< "$output" || fail "the desktop example picked nothing"
# The German texts of the places: the country in the address.
grep -q "Schweiz" <<< "$output" || fail "the desktop example's place is not in German"
[ "$(head -c 8 "$scratch/window.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
  || fail "the desktop example drew no PNG"
