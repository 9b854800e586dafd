#!/usr/bin/env bash
# Writes the tests' places fixture from the full places database: real places, with their true
# coordinates, around three spots the tests lean on: central Zurich (dense) with Kloten and
# Zurich's airport, Taveuni in Fiji (across the antimeridian) and Longyearbyen on Svalbard (near
# the pole).
#   tools/make-places-fixture.sh <build folder> [database]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: make-places-fixture.sh <build folder> [database]}"
database="${2:-$root/.data/places.db}"
"$build/tools/nvx_places_query" --db "$database" --geojson \
  near 47.3769 8.5417 \
  near 47.4500 8.5800 --limit 8 \
  near 47.4647 8.5492 --limit 1 \
  near -16.8000 -179.9900 --limit 10 \
  near 78.2000 15.6000 --limit 4 \
  >"$root/tests/sdk/places/fixtures/places.geojson"
