#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"

// A range of text in UTF-16 code units, as the platform counts them.
struct NSRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  friend bool operator==(const NSRange&, const NSRange&) = default;
};

inline constexpr std::size_t NSNotFound = std::numeric_limits<std::size_t>::max() / 2;
inline NSRange NSMakeRange(std::size_t location, std::size_t length) {
  return {location, length};
}

// The attributes a run of text can carry; an attribute that is not set is absent.
// The names follow the platform's keys (NSFontAttributeName, NSForegroundColorAttributeName,
// NSLinkAttributeName).
struct NSTextAttributes {
  std::optional<UIFont> font;
  std::optional<UIColor> foregroundColor;
  std::optional<std::string> link;

  // The attributes of `other` that are set replace these.
  void merge(const NSTextAttributes& other);
  bool empty() const { return !font && !foregroundColor && !link; }
  friend bool operator==(const NSTextAttributes&, const NSTextAttributes&) = default;
};

// One stretch of text with the same attributes.
struct NSAttributedRun {
  NSRange range;
  NSTextAttributes attributes;
};

class NSMutableAttributedString;

// Text with attributes over ranges. Immutable; NSMutableAttributedString can change.
class NSAttributedString : public NSObject {
 public:
  static std::shared_ptr<NSAttributedString> initWithString(std::string text);
  static std::shared_ptr<NSAttributedString> initWithStringAttributes(
      std::string text, const NSTextAttributes& attributes);

  // The plain text, UTF-8.
  const std::string& string() const { return text_; }
  // In UTF-16 code units.
  std::size_t length() const { return length_; }
  // The attributes at a position and the run they cover; out-of-range positions give none.
  NSTextAttributes attributesAtIndexEffectiveRange(std::size_t index,
                                                   NSRange* effectiveRange = nullptr) const;
  // The runs, in text order, covering the whole text; neighbouring equal runs are merged.
  const std::vector<NSAttributedRun>& runs() const { return runs_; }
  // The text of a range (UTF-8); clamped to the text.
  std::string substringWithRange(NSRange range) const;

  std::shared_ptr<NSMutableAttributedString> mutableCopy() const;
  bool isEqualToAttributedString(const NSAttributedString& other) const;
  std::string description() const override;

 protected:
  NSAttributedString(std::string text, const NSTextAttributes& attributes);

  void replaceAttributes(NSRange range, const NSTextAttributes& attributes, bool merge);
  void appendText(const std::string& text, const NSTextAttributes& attributes);
  void coalesce();

  std::string text_;
  std::size_t length_ = 0;
  std::vector<NSAttributedRun> runs_;
};

class NSMutableAttributedString final : public NSAttributedString {
 public:
  static std::shared_ptr<NSMutableAttributedString> initWithString(std::string text);
  static std::shared_ptr<NSMutableAttributedString> initWithAttributedString(
      const NSAttributedString& other);

  // Sets the given attributes over the range, keeping the others. The range is clamped to
  // the text.
  void addAttributesRange(const NSTextAttributes& attributes, NSRange range);
  // Replaces every attribute over the range.
  void setAttributesRange(const NSTextAttributes& attributes, NSRange range);
  void appendAttributedString(const NSAttributedString& other);
  void appendStringAttributes(const std::string& text, const NSTextAttributes& attributes);

 private:
  using NSAttributedString::NSAttributedString;
};
