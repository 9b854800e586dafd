#pragma once

// The SQL the server prepares on every connection. Every value from a request is a bound
// parameter ($n); the statements themselves are fixed.
namespace PlacesQueries {

// Columns of a place, in the order PlacesStorage reads them.
#define NVX_PLACE_COLUMNS                                                                   \
  "place_id, name, address, lat, lon, array_to_json(types)::text, attributions::text, radius_m, " \
  "row_order"

// Nearest by the GiST index's KNN ordering; $1 lat, $2 lon, $3 count. Geography distance is
// on the spheroid, so a few more are read and ranked again by great-circle distance.
inline constexpr const char* kNearest =
    "SELECT " NVX_PLACE_COLUMNS " FROM places "
    "ORDER BY geog <-> ST_SetSRID(ST_MakePoint($2::float8, $1::float8), 4326)::geography "
    "LIMIT $3::int";

inline constexpr const char* kPlaceWithID =
    "SELECT " NVX_PLACE_COLUMNS " FROM places WHERE place_id = $1::text";

// Text search. $1 the text: folded (lower case, accents removed), split into words by the
// same parser as the places' search text, each word a prefix, all of them required. $2 a type
// or ''. $3 whether there are bounds; $4..$7 the bounds (south, west, north, east), $8..$11
// the bounds grown to "near" (west > east crosses the antimeridian). $12 the limit.
// Ranked inside the bounds first, then near them, then anywhere; each by prominence: the
// user's own places, then row order (the open data's import put the most prominent first).
inline constexpr const char* kSearch = R"SQL(
WITH words AS (
  SELECT to_tsquery('simple', string_agg(
           '''' || replace(replace(lexeme, '\', '\\'), '''', '''''') || ''':*', ' & ')) AS query
  FROM unnest(to_tsvector('simple', nvx_fold($1::text)))
)
SELECT )SQL" NVX_PLACE_COLUMNS R"SQL(
FROM places, words
WHERE words.query IS NOT NULL AND search @@ words.query
  AND ($2::text = '' OR types @> ARRAY[$2::text])
ORDER BY
  CASE WHEN NOT $3::bool THEN 2
       WHEN lat BETWEEN $4::float8 AND $6::float8
            AND (CASE WHEN $5::float8 <= $7::float8 THEN lon BETWEEN $5::float8 AND $7::float8
                      ELSE lon >= $5::float8 OR lon <= $7::float8 END) THEN 0
       WHEN lat BETWEEN $8::float8 AND $10::float8
            AND (CASE WHEN $9::float8 <= $11::float8 THEN lon BETWEEN $9::float8 AND $11::float8
                      ELSE lon >= $9::float8 OR lon <= $11::float8 END) THEN 1
       ELSE 2 END,
  user_place DESC, row_order, place_id
LIMIT $12::int
)SQL";

inline constexpr const char* kPing = "SELECT 1";

}  // namespace PlacesQueries
