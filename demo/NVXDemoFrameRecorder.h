#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CGImage;

// Writes frames into a folder as frame-000001.png, frame-000002.png, ... The first failed
// write stops the recording; its reason stays readable.
class NVXDemoFrameRecorder {
 public:
  // Makes the folder when it is missing. Returns nullptr and the reason when it cannot.
  static std::unique_ptr<NVXDemoFrameRecorder> recorderForFolder(const std::string& folder,
                                                                 std::string& error);

  // Whether the frame was written (false after a failure).
  bool record(const std::shared_ptr<CGImage>& frame);
  uint64_t count() const { return count_; }
  const std::string& failure() const { return failure_; }
  const std::string& folder() const { return folder_; }

 private:
  explicit NVXDemoFrameRecorder(std::string folder) : folder_(std::move(folder)) {}

  std::string folder_;
  uint64_t count_ = 0;
  std::string failure_;
};
