#pragma once

#include <string>

class UIWindow;

// Draws the window as the screen shows it now (running animations at their present values),
// at `scale` pixels a point, and writes it as a PNG file. Empty on success, else why not.
// Main thread only.
std::string NVXWriteWindowPNG(const UIWindow& window, const std::string& path, double scale = 2);
