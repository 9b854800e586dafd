/*
 * Saves frames as numbered PNG files: the factory prepares the folder, then each record call
 * writes one frame, and the first failure text is kept and refuses the later ones.
 */
#include "demo/NVXDemoFrameRecorder.h"

#include <cstdio>
#include <filesystem>

#include "platform/graphics/CGImagePNG.h"

std::unique_ptr<NVXDemoFrameRecorder> NVXDemoFrameRecorder::recorderForFolder(
    const std::string& folder, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  if (code || !std::filesystem::is_directory(folder)) {
    error = "cannot make the folder " + folder + (code ? ": " + code.message() : std::string());
    return nullptr;
  }
  return std::unique_ptr<NVXDemoFrameRecorder>(new NVXDemoFrameRecorder(folder));
}

bool NVXDemoFrameRecorder::record(const std::shared_ptr<CGImage>& frame) {
  if (!failure_.empty()) return false;
  if (!frame) {
    failure_ = "the renderer drew nothing";
    return false;
  }
  char name[32];
  // The count rises only after a successful write, so the numbers start at 1 and have no gaps:
  // with 41 written, the next is frame-000042.png.
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(count_ + 1));
  std::string problem =
      CGImageWritePNGFile(frame, (std::filesystem::path(folder_) / name).string());
  if (!problem.empty()) {
    failure_ = problem;
    return false;
  }
  ++count_;
  return true;
}
