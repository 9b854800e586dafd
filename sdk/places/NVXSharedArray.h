#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A read-only array that either owns its elements (built in memory) or views them in memory
// that someone else keeps alive (a memory-mapped index file): the indexes read both alike.
template <class T>
class NVXSharedArray {
 public:
  NVXSharedArray() = default;
  explicit NVXSharedArray(std::vector<T> values) {
    auto owned = std::make_shared<std::vector<T>>(std::move(values));
    data_ = owned->data();
    size_ = owned->size();
    keeper_ = std::move(owned);
  }
  // `size` elements at `data`, valid while `keeper` lives.
  NVXSharedArray(std::shared_ptr<const void> keeper, const T* data, std::size_t size)
      : keeper_(std::move(keeper)), data_(data), size_(size) {}

  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T& front() const { return data_[0]; }
  const T& back() const { return data_[size_ - 1]; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::size_t bytes() const { return size_ * sizeof(T); }
  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

 private:
  std::shared_ptr<const void> keeper_;
  const T* data_ = nullptr;
  std::size_t size_ = 0;
};
