/*
 * Each newly constructed variable allocates its own shared record, so only copies compare equal.
 */
#include "platform/uikit/layout/LayoutVariable.h"

LayoutVariable::LayoutVariable() : data_(std::make_shared<Data>()) {}

LayoutVariable::LayoutVariable(std::string name) : data_(std::make_shared<Data>()) {
  data_->name = std::move(name);
}
