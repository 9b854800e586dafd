#pragma once

#include <cstddef>

// The SQL the server sends: the nearest and place queries prepared on every connection, the
// text searches planned for each text. Every value from a request is a bound parameter ($n);
// the statements themselves are fixed.
namespace PlacesQueries {
// The statements keep their hand layout, which follows the SQL.
// clang-format off

// Columns of a place, in the order PlacesStorage reads them.
#define NVX_PLACE_COLUMNS "place_id, lat, lon, radius_m, row_order, answer"

// Nearest by the GiST index's KNN ordering of the points on the unit sphere (PlacesSchema.h),
// which is great-circle order; $1 lat, $2 lon. A few more than an answer holds are read and
// ranked again by the embedded backend's great-circle formula: places at (nearly) the same
// distance may come in either order from the index. PostgreSQL plans it for each point (a
// custom plan, the point folded into the index's order): its generic plan, forced, took a
// third more database CPU a query.
inline constexpr int kNearestCandidates = 30;
inline constexpr const char* kNearest =
    "SELECT " NVX_PLACE_COLUMNS " FROM places "
    "ORDER BY unit_xyz <-> nvx_unit_xyz($1::float8, $2::float8) LIMIT 30";

inline constexpr const char* kPlaceWithID =
    "SELECT " NVX_PLACE_COLUMNS " FROM places WHERE place_id = $1::text";

// Text search. $1 the text (nvx_prefix_query: its words, folded, each a prefix, all
// required). $2 a type or ''. $3 whether there are bounds; $4..$7 the bounds (south, west,
// north, east), $8..$11 the bounds grown to "near" (west > east crosses the antimeridian). $12
// the limit. Ranked inside the bounds first, then near them, then anywhere; each by
// prominence: the user's own places, then row order (the open data's import put the most
// prominent first). The places near the bounds (those inside among them) are one ordered,
// limited query read through the bounds' index, the rest another read in prominence order, so
// that a short prefix that matches thousands of places reads only the first few of each. The
// near part is ordered by its group, which no index gives: PostgreSQL would otherwise walk
// the prominence index over the whole table for the few places near the bounds, as the table
// is in spatial order and not in prominence order.
#define NVX_SEARCH_MATCH                                            \
  " search @@ nvx_prefix_query($1::text)"                           \
  " AND ($2::text = '' OR types @> ARRAY[$2::text]) "
// The same match, in a form no index answers: for the parts limited by bounds, where the
// bounds' index finds fewer places than a one- or two-character prefix matches.
#define NVX_SEARCH_MATCH_UNINDEXED                                  \
  " (search @@ nvx_prefix_query($1::text)) IS TRUE"                 \
  " AND ($2::text = '' OR types @> ARRAY[$2::text]) "
#define NVX_IN_BOX(s, w, n, e)                                                                \
  "(geom && ST_MakeEnvelope(" w ", " s ", CASE WHEN " w " <= " e " THEN " e " ELSE 180 END, " n \
  ", 4326) OR (" w " > " e " AND geom && ST_MakeEnvelope(-180, " s ", " e ", " n ", 4326)))"
#define NVX_INSIDE NVX_IN_BOX("$4::float8", "$5::float8", "$6::float8", "$7::float8")
#define NVX_NEAR NVX_IN_BOX("$8::float8", "$9::float8", "$10::float8", "$11::float8")
#define NVX_SEARCH_NEAR_PART(match)                                                           \
  "(SELECT " NVX_PLACE_COLUMNS ", CASE WHEN " NVX_INSIDE " THEN 0 ELSE 1 END AS place_group, "  \
  "user_place FROM places WHERE" match "AND $3::bool AND " NVX_NEAR                              \
  " ORDER BY place_group, user_place DESC, row_order, place_id LIMIT $12::int)"
#define NVX_SEARCH_REST_PART                                                                  \
  "(SELECT " NVX_PLACE_COLUMNS ", 2 AS place_group, user_place FROM places WHERE"              \
  NVX_SEARCH_MATCH "AND NOT ($3::bool AND " NVX_NEAR ")"                                      \
  " ORDER BY user_place DESC, row_order LIMIT $12::int)"
#define NVX_SEARCH(boundedMatch)                                                              \
  "SELECT " NVX_PLACE_COLUMNS " FROM (" NVX_SEARCH_NEAR_PART(boundedMatch) " UNION ALL "        \
  NVX_SEARCH_REST_PART ") AS found ORDER BY place_group, user_place DESC, row_order, place_id " \
  "LIMIT $12::int"
inline constexpr const char* kSearch = NVX_SEARCH(NVX_SEARCH_MATCH);
// For texts of one or two characters.
inline constexpr const char* kSearchShort = NVX_SEARCH(NVX_SEARCH_MATCH_UNINDEXED);

inline constexpr const char* kPing = "SELECT 1";

// clang-format on
}  // namespace PlacesQueries
