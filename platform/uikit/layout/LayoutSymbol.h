#pragma once

#include <cstdint>

// Internal to the solver. The kinds of columns of the simplex tableau.
enum class LayoutSymbolType : std::uint8_t {
  Invalid,
  External,  // a LayoutVariable: unrestricted in sign
  Slack,     // turns an inequality into an equation; >= 0
  Error,     // how far a preference is from holding; >= 0, costs in the objective
  Dummy,     // marks a required equation; always 0, never enters the basis
};

// A column of the tableau. Ids are unique within a solver and grow with each new symbol, so
// ordering by id is ordering by age (the pivoting rules use it to break ties).
struct LayoutSymbol {
  std::uint32_t id = 0;
  LayoutSymbolType type = LayoutSymbolType::Invalid;

  bool isValid() const { return type != LayoutSymbolType::Invalid; }
  // Slack and error symbols may not go negative; external ones may.
  bool isRestricted() const {
    return type == LayoutSymbolType::Slack || type == LayoutSymbolType::Error;
  }
  friend bool operator==(LayoutSymbol a, LayoutSymbol b) { return a.id == b.id; }
  friend bool operator<(LayoutSymbol a, LayoutSymbol b) { return a.id < b.id; }
};
