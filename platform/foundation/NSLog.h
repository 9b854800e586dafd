#pragma once

#include <functional>
#include <string>

// The platform's console. Messages go to standard error unless a sink is installed; tests
// install one to read what the platform reported.
void NSLog(const std::string& message);

using NSLogSink = std::function<void(const std::string&)>;

// Replaces the sink and returns the previous one; an empty sink restores standard error.
NSLogSink NSLogSetSink(NSLogSink sink);
