#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIImage.h"

// The texts and images of one SDK module, from its resource bundle.
//
// Texts are numbered: a module registers a table of keys whose ids start at an offset, and
// stringForID(id) gives the bundle's text for the key at position id - offset in the strings
// table of that name (the key itself when the bundle has none). Images are loaded by name and
// the most recently used imageCacheSize() of them are kept. Thread-safe.
class NVXBaseResources : public NSObject {
 public:
  // A null bundle stands for the empty bundle.
  static std::shared_ptr<NVXBaseResources> initWithBundleImageCacheSize(
      std::shared_ptr<NSBundle> bundle, std::size_t imageCacheSize);

  const std::shared_ptr<NSBundle>& bundle() const { return bundle_; }
  std::size_t imageCacheSize() const { return imageCacheSize_; }

  // Registers `length` keys with ids offset ... offset + length - 1, looked up in
  // `<tableName>.strings`. The keys are copied; a null key counts as "". Ids already taken by
  // another table, or an id range past INT32_MAX, raise NSInvalidArgumentException.
  void registerStringTableTableLengthTableOffsetTableName(const char* const* table,
                                                          std::size_t tableLength,
                                                          int32_t tableOffset,
                                                          const std::string& tableName);
  // The same from a vector; `tableLength` must not exceed its size.
  void registerStringTableTableLengthTableOffsetTableName(const std::vector<std::string>& table,
                                                          std::size_t tableLength,
                                                          int32_t tableOffset,
                                                          const std::string& tableName);

  // The display text of the id; "" and one NSLog line for an id no table holds.
  std::string stringForID(int32_t identifier) const;

  // The bundle's image (UIImage::imageNamedInBundle), null when it has none.
  std::shared_ptr<UIImage> imageNamed(const std::string& name);
  std::size_t cachedImageCount() const;

 protected:
  NVXBaseResources() = default;
  // The initialiser's steps: subclasses' factories call this first.
  void initWithBundleImageCacheSizeSteps(std::shared_ptr<NSBundle> bundle,
                                         std::size_t imageCacheSize);

 private:
  struct StringTable {
    std::vector<std::string> keys;
    int32_t offset;
    std::string name;
  };

  void registerTable(StringTable table);

  std::shared_ptr<NSBundle> bundle_ = NSBundle::emptyBundle();
  std::size_t imageCacheSize_ = 0;

  mutable std::mutex mutex_;
  std::vector<StringTable> tables_;
  // Most recently used first.
  std::list<std::pair<std::string, std::shared_ptr<UIImage>>> images_;
  std::unordered_map<std::string, decltype(images_)::iterator> imageIndex_;
};
