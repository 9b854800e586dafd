/*
 * Resolves numbered texts and named images against one resource bundle. Registration turns each
 * key array into an owned table and admits it when its id range is free; a text lookup then finds
 * the table covering the id and asks the bundle for that key. Images pass through a list ordered
 * by last use, with a map from name to list position. One mutex guards the tables and the image
 * cache, and is released before the slower bundle calls and logging.
 */
#include "sdk/places/NVXBaseResources.h"

#include <limits>

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"

std::shared_ptr<NVXBaseResources> NVXBaseResources::initWithBundleImageCacheSize(
    std::shared_ptr<NSBundle> bundle, std::size_t imageCacheSize) {
  // The constructor is protected, so std::make_shared could not reach it.
  std::shared_ptr<NVXBaseResources> resources(new NVXBaseResources());
  resources->initWithBundleImageCacheSizeSteps(std::move(bundle), imageCacheSize);
  return resources;
}

void NVXBaseResources::initWithBundleImageCacheSizeSteps(std::shared_ptr<NSBundle> bundle,
                                                         std::size_t imageCacheSize) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replacing null here lets the lookups use bundle_ without a null check.
  bundle_ = bundle ? std::move(bundle) : NSBundle::emptyBundle();
  imageCacheSize_ = imageCacheSize;
}

void NVXBaseResources::registerStringTableTableLengthTableOffsetTableName(
    const char* const* table, std::size_t tableLength, int32_t tableOffset,
    const std::string& tableName) {
  // A null table with length 0 passes and registers no keys.
  if (!table && tableLength > 0)
    NSException::raise(NSInvalidArgumentException, "NVXBaseResources: a null key table.");
  StringTable copy{{}, tableOffset, tableName};
  copy.keys.reserve(tableLength);
  // A null entry keeps its slot as "", so the ids after it do not shift.
  for (std::size_t i = 0; i < tableLength; ++i)
    copy.keys.emplace_back(table[i] ? table[i] : "");
  registerTable(std::move(copy));
}

void NVXBaseResources::registerStringTableTableLengthTableOffsetTableName(
    const std::vector<std::string>& table, std::size_t tableLength, int32_t tableOffset,
    const std::string& tableName) {
  // Checked first because the iterator range below would otherwise run past the vector's end. A
  // smaller length registers just the leading keys.
  if (tableLength > table.size()) {
    NSException::raise(
        NSInvalidArgumentException,
        NSStringWithFormat("NVXBaseResources: a table of %@ keys registered as %@.",
                           std::to_string(table.size()), std::to_string(tableLength)));
  }
  registerTable(
      StringTable{{table.begin(), table.begin() + static_cast<std::ptrdiff_t>(tableLength)},
                  tableOffset,
                  tableName});
}

void NVXBaseResources::registerTable(StringTable table) {
  int64_t first = table.offset;
  // 64-bit sums keep an offset near INT32_MAX from overflowing. One key at offset 2147483647 still
  // fits; two do not.
  int64_t end = first + static_cast<int64_t>(table.keys.size());
  if (end - 1 > std::numeric_limits<int32_t>::max()) {
    NSException::raise(NSInvalidArgumentException,
                       "NVXBaseResources: the ids of table " + table.name + " pass INT32_MAX.");
  }
  // The overlap check and the append share one lock, so two threads cannot both claim the same
  // ids.
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& other : tables_) {
    int64_t otherFirst = other.offset;
    int64_t otherEnd = otherFirst + static_cast<int64_t>(other.keys.size());
    // Ranges are half-open: three keys at offset 100 cover 100 to 102, so a table starting at 103
    // is accepted and one starting at 102 is refused.
    if (first < otherEnd && otherFirst < end) {
      NSException::raise(NSInvalidArgumentException, "NVXBaseResources: the ids of table " +
                                                         table.name + " overlap those of table " +
                                                         other.name + ".");
    }
  }
  tables_.push_back(std::move(table));
}

std::string NVXBaseResources::stringForID(int32_t identifier) const {
  const StringTable* found = nullptr;
  std::size_t index = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  // Registered ranges do not overlap, so the first match is the sole one.
  for (const auto& table : tables_) {
    int64_t position = static_cast<int64_t>(identifier) - table.offset;
    if (position >= 0 && position < static_cast<int64_t>(table.keys.size())) {
      found = &table;
      index = static_cast<std::size_t>(position);
      break;
    }
  }
  if (!found) {
    lock.unlock();
    NSLog(NSStringWithFormat("NVXBaseResources: no string table holds the id %@.",
                             std::to_string(identifier)));
    return "";
  }
  // Copied while locked, because found points into tables_ and a later registration may move its
  // elements.
  std::string key = found->keys[index];
  std::string tableName = found->name;
  lock.unlock();
  if (key.empty()) return "";
  return bundle_->localizedStringForKeyValueTable(key, "", tableName);
}

std::shared_ptr<UIImage> NVXBaseResources::imageNamed(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = imageIndex_.find(name);
    if (it != imageIndex_.end()) {
      // Splicing moves the node without invalidating its iterator, so imageIndex_ needs no update.
      images_.splice(images_.begin(), images_, it->second);
      return it->second->second;
    }
  }
  // Loaded outside the lock: decoding takes a while and other names need not wait.
  auto image = UIImage::imageNamedInBundle(name, bundle_);
  // A missing image is not remembered, so the next request asks the bundle again.
  if (!image || imageCacheSize_ == 0) return image;

  std::lock_guard<std::mutex> lock(mutex_);
  auto it = imageIndex_.find(name);
  if (it != imageIndex_.end()) {
    // Another thread loaded it meanwhile: everyone gets the same image.
    images_.splice(images_.begin(), images_, it->second);
    return it->second->second;
  }
  images_.emplace_front(name, image);
  imageIndex_[name] = images_.begin();
  // With room for two, loading A and B, asking for A again and then loading C drops B. The index
  // entry goes first, since its key is read from the node being popped.
  while (images_.size() > imageCacheSize_) {
    imageIndex_.erase(images_.back().first);
    images_.pop_back();
  }
  return image;
}

std::size_t NVXBaseResources::cachedImageCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return images_.size();
}
