#pragma once

#include <string>

// The product name the places SDK presents itself with (messages, install folders).
std::string NVXLocaraSDKName();
