#pragma once

// The places schema in PostgreSQL + PostGIS, created idempotently by the loader.
//
// - unit_xyz: the point on the unit sphere (x toward (0, 0), z toward the north pole) as a
//   cube, GiST-indexed for nearest-first (KNN) ordering with <->. The straight line between two
//   points of the sphere grows with the great-circle distance between them, so that nearest by
//   it is nearest on the sphere, everywhere: at the poles and across the antimeridian too.
// - geom: the same point as geometry, GiST-indexed for the text search's bounds.
// - (user_place, row_order): prominence, the text search's order within each group.
// - search: the folded names and other names as a full-text vector ('simple' configuration,
//   no stemming: names are not prose), GIN-indexed; queries match word prefixes (:*).
// - types: GIN-indexed for the type filter.
// - source: the loaded source each place came from; a source is replaced as a whole.
// - answer: the place as the service's answers write it (a JSON object), made by the loader,
//   so that a request sends what is stored rather than building it again each time.
namespace PlacesSchema {

inline constexpr const char* kCreate = R"SQL(
CREATE EXTENSION IF NOT EXISTS postgis;
CREATE EXTENSION IF NOT EXISTS unaccent;
CREATE EXTENSION IF NOT EXISTS cube;
-- The point on the unit sphere; the column and the nearest query compute it alike, so that a
-- place at the very spot asked is at distance 0.
CREATE OR REPLACE FUNCTION nvx_unit_xyz(lat double precision, lon double precision) RETURNS cube
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT cube(ARRAY[cos(radians(lat)) * cos(radians(lon)),
                          cos(radians(lat)) * sin(radians(lon)), sin(radians(lat))]) $$;
CREATE OR REPLACE FUNCTION nvx_fold(text) RETURNS text
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT lower(public.unaccent('public.unaccent'::regdictionary, $1)) $$;
-- A text's words as prefixes, all required: the text split by the same parser as the places'
-- search text, so that whatever the text holds, only its words reach the query. Immutable, so
-- that a plan for a given text knows the query and can estimate how many places match.
CREATE OR REPLACE FUNCTION nvx_prefix_query(text) RETURNS tsquery
  LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
  AS $$ SELECT to_tsquery('simple', string_agg(
          '''' || replace(replace(lexeme, '\', '\\'), '''', '''''') || ''':*', ' & '))
        FROM unnest(to_tsvector('simple', nvx_fold($1))) $$;
CREATE TABLE IF NOT EXISTS places (
  place_id text PRIMARY KEY,
  source text NOT NULL,
  row_order bigint NOT NULL,
  user_place boolean NOT NULL DEFAULT false,
  name text NOT NULL,
  address text,
  lat double precision NOT NULL CHECK (lat BETWEEN -90 AND 90),
  lon double precision NOT NULL CHECK (lon BETWEEN -180 AND 180),
  types text[] NOT NULL DEFAULT '{}',
  population bigint NOT NULL DEFAULT 0 CHECK (population >= 0),
  radius_m double precision NOT NULL CHECK (radius_m > 0),
  attributions jsonb NOT NULL DEFAULT '[]',
  search_text text NOT NULL DEFAULT '',
  answer text NOT NULL,
  geom geometry(Point, 4326) GENERATED ALWAYS AS (ST_SetSRID(ST_MakePoint(lon, lat), 4326)) STORED,
  search tsvector GENERATED ALWAYS AS (to_tsvector('simple', nvx_fold(search_text))) STORED,
  unit_xyz cube GENERATED ALWAYS AS (nvx_unit_xyz(lat, lon)) STORED
);
-- Added by a later version of this schema to tables made before it.
ALTER TABLE places ADD COLUMN IF NOT EXISTS
  geom geometry(Point, 4326) GENERATED ALWAYS AS (ST_SetSRID(ST_MakePoint(lon, lat), 4326)) STORED;
ALTER TABLE places ADD COLUMN IF NOT EXISTS
  unit_xyz cube GENERATED ALWAYS AS (nvx_unit_xyz(lat, lon)) STORED;
-- The geography point earlier versions found the nearest places by.
ALTER TABLE places DROP COLUMN IF EXISTS geog;
-- Only when the column is missing: filling it reads and rewrites the whole table.
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = 'places'::regclass
                 AND attname = 'answer' AND NOT attisdropped) THEN
    ALTER TABLE places ADD COLUMN answer text;
    UPDATE places SET answer = jsonb_build_object('id', place_id, 'name', name,
        'address', address, 'lat', lat, 'lon', lon, 'types', to_jsonb(types),
        'attributions', attributions)::text;
    ALTER TABLE places ALTER COLUMN answer SET NOT NULL;
  END IF;
END $$;
CREATE INDEX IF NOT EXISTS places_unit_xyz ON places USING gist (unit_xyz);
CREATE INDEX IF NOT EXISTS places_geom ON places USING gist (geom);
CREATE INDEX IF NOT EXISTS places_prominence ON places (user_place DESC, row_order);
CREATE INDEX IF NOT EXISTS places_search ON places USING gin (search);
CREATE INDEX IF NOT EXISTS places_types ON places USING gin (types);
CREATE INDEX IF NOT EXISTS places_source ON places (source);
)SQL";

}  // namespace PlacesSchema
