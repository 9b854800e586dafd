#pragma once

#include <string>

#include "tools/places/NVXOpenFlightsAirportsReader.h"

// What an entry of the OpenFlights airport table is. The table is an airports table, but about
// a tenth of its entries are something else: railway and bus stations (many with rail codes),
// ports, resorts, camps, a parcel centre, and rows named "All Airports" that stand for a
// city's code (PAR, LON, NYC). Entries with no IATA or ICAO code are airports only when their
// name says they are an airfield.
enum class NVXOpenFlightsEntryKind {
  Airport,
  TrainStation,
  BusStation,
  // Left out; the reason says why.
  Other,
};

struct NVXOpenFlightsEntryClass {
  NVXOpenFlightsEntryKind kind;
  // Why an entry is left out, or retyped.
  std::string reason;
};

NVXOpenFlightsEntryClass NVXOpenFlightsEntryClassFor(const NVXOpenFlightsAirport& entry);
