/*
 * Keeps a text together with runs of attributes that cover it. The text is stored as UTF-8, while
 * lengths, indexes and ranges count UTF-16 units, so cutting out a piece needs a conversion to
 * byte offsets. The runs are in order, leave no gaps, are never empty, and two neighbours never
 * have equal attributes; lookup and comparison rely on this. Changes of attributes rebuild the
 * list and merge it again, while appending only has to look at the junction with the last run.
 */
#include "platform/foundation/NSAttributedString.h"

#include <algorithm>

#include "platform/foundation/NSUnicode.h"

// Only attributes that are set in the other are taken over, so merging can replace a font, colour
// or link but cannot remove one.
void NSTextAttributes::merge(const NSTextAttributes& other) {
  if (other.font) font = other.font;
  if (other.foregroundColor) foregroundColor = other.foregroundColor;
  if (other.link) link = other.link;
}

// The length is counted from text_, not from the parameter, which has been moved from by then. An
// empty text gets no run at all.
NSAttributedString::NSAttributedString(std::string text, const NSTextAttributes& attributes)
    : text_(std::move(text)), length_(NSUnicodeUTF16Length(text_)) {
  if (length_ > 0) runs_.push_back({{0, length_}, attributes});
}

std::shared_ptr<NSAttributedString> NSAttributedString::initWithString(std::string text) {
  return initWithStringAttributes(std::move(text), {});
}

std::shared_ptr<NSAttributedString> NSAttributedString::initWithStringAttributes(
    std::string text, const NSTextAttributes& attributes) {
  return std::shared_ptr<NSAttributedString>(new NSAttributedString(std::move(text), attributes));
}

NSTextAttributes NSAttributedString::attributesAtIndexEffectiveRange(std::size_t index,
                                                                     NSRange* effective) const {
  // Finds the first run that ends after the index. With runs 0 to 3 and 3 to 5, index 3 belongs to
  // the second, since a run's end is not part of it. At or past the end of the text the answer is
  // empty attributes and an NSNotFound range.
  auto it =
      std::upper_bound(runs_.begin(), runs_.end(), index,
                       [](std::size_t i, const NSAttributedRun& r) { return i < r.range.end(); });
  if (it == runs_.end() || index < it->range.location) {
    if (effective) *effective = {NSNotFound, 0};
    return {};
  }
  if (effective) *effective = it->range;
  return it->attributes;
}

std::string NSAttributedString::substringWithRange(NSRange range) const {
  std::size_t start = std::min(range.location, length_);
  // The length is cut to the text's before it is added, so a huge length meaning "to the end" does
  // not overflow the sum. For a text of 5 units, location 3 and length 10 give 3 to 5.
  std::size_t end = std::min(range.location + std::min(range.length, length_), length_);
  // substr counts bytes: a euro sign is one UTF-16 unit but three bytes.
  std::size_t from = NSUnicodeUTF8OffsetForUTF16Offset(text_, start);
  std::size_t to = NSUnicodeUTF8OffsetForUTF16Offset(text_, end);
  return text_.substr(from, to - from);
}

std::shared_ptr<NSMutableAttributedString> NSAttributedString::mutableCopy() const {
  return NSMutableAttributedString::initWithAttributedString(*this);
}

bool NSAttributedString::isEqualToAttributedString(const NSAttributedString& other) const {
  // Comparing run by run is enough because equal neighbours are always merged: the same text with
  // the same attributes has the same runs, however it was built.
  if (text_ != other.text_ || runs_.size() != other.runs_.size()) return false;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].range != other.runs_[i].range ||
        !(runs_[i].attributes == other.runs_[i].attributes)) {
      return false;
    }
  }
  return true;
}

std::string NSAttributedString::description() const {
  std::string out;
  for (const auto& run : runs_) {
    out += substringWithRange(run.range) + "{";
    if (run.attributes.font) out += "font=" + run.attributes.font->description() + ";";
    if (run.attributes.foregroundColor) {
      out += "color=" + run.attributes.foregroundColor->description() + ";";
    }
    if (run.attributes.link) out += "link=" + *run.attributes.link + ";";
    out += "}";
  }
  return out;
}

// Cuts the runs at both ends of the range and changes only the pieces inside. A run from 0 to 10
// with range location 3, length 4 becomes 0 to 3, 3 to 7 (changed) and 7 to 10. A range that is
// empty or lies past the end changes nothing.
void NSAttributedString::replaceAttributes(NSRange range, const NSTextAttributes& attributes,
                                           bool merge) {
  std::size_t start = std::min(range.location, length_);
  std::size_t end = std::min(start + std::min(range.length, length_), length_);
  if (start >= end) return;
  std::vector<NSAttributedRun> out;
  // At most two runs are added, one for each end of the range that falls inside a run.
  out.reserve(runs_.size() + 2);
  for (const auto& run : runs_) {
    std::size_t rs = run.range.location, re = run.range.end();
    if (re <= start || rs >= end) {
      out.push_back(run);
      continue;
    }
    if (rs < start) out.push_back({{rs, start - rs}, run.attributes});
    // When merging, the run's own attributes are the base and the new ones go over them. Otherwise
    // the base is empty, and whatever the new attributes leave out is lost.
    NSTextAttributes changed = merge ? run.attributes : NSTextAttributes{};
    changed.merge(attributes);
    std::size_t cs = std::max(rs, start), ce = std::min(re, end);
    out.push_back({{cs, ce - cs}, changed});
    if (re > end) out.push_back({{end, re - end}, run.attributes});
  }
  runs_ = std::move(out);
  // A changed piece may now equal its neighbour, or the piece changed before it, so the list has
  // to be merged again.
  coalesce();
}

void NSAttributedString::appendText(const std::string& text, const NSTextAttributes& attributes) {
  std::size_t added = NSUnicodeUTF16Length(text);
  if (added == 0) return;
  text_ += text;
  // Only the junction can merge: appending stays linear in the number of runs added.
  if (!runs_.empty() && runs_.back().attributes == attributes) {
    runs_.back().range.length += added;
  } else {
    // The new run starts at the old length, which is why length_ grows only afterwards.
    runs_.push_back({{length_, added}, attributes});
  }
  length_ += added;
}

void NSAttributedString::coalesce() {
  std::vector<NSAttributedRun> out;
  out.reserve(runs_.size());
  for (auto& run : runs_) {
    if (run.range.length == 0) continue;
    // Runs merge only when they are equal and also touch: 0 to 3 and 3 to 5 with the same
    // attributes become 0 to 5.
    if (!out.empty() && out.back().attributes == run.attributes &&
        out.back().range.end() == run.range.location) {
      out.back().range.length += run.range.length;
    } else {
      out.push_back(std::move(run));
    }
  }
  runs_ = std::move(out);
}

std::shared_ptr<NSMutableAttributedString> NSMutableAttributedString::initWithString(
    std::string text) {
  return std::shared_ptr<NSMutableAttributedString>(
      new NSMutableAttributedString(std::move(text), NSTextAttributes{}));
}

std::shared_ptr<NSMutableAttributedString> NSMutableAttributedString::initWithAttributedString(
    const NSAttributedString& other) {
  auto copy = initWithString(other.string());
  // The ranges can be taken over as they are, because the text they refer to is the same.
  copy->runs_ = other.runs();
  return copy;
}

void NSMutableAttributedString::addAttributesRange(const NSTextAttributes& attributes,
                                                   NSRange range) {
  // Keeps attributes the caller does not mention: adding a colour to linked text leaves the link,
  // whereas setAttributesRange with only that colour drops it.
  replaceAttributes(range, attributes, true);
}

void NSMutableAttributedString::setAttributesRange(const NSTextAttributes& attributes,
                                                   NSRange range) {
  replaceAttributes(range, attributes, false);
}

void NSMutableAttributedString::appendAttributedString(const NSAttributedString& other) {
  // Taken before the length grows, since the other string's runs count from its own start: with 5
  // units here, its run at 0 moves to 5.
  std::size_t offset = length_;
  text_ += other.string();
  length_ += other.length();
  // Each run is copied, so shifting its location leaves the other string unchanged.
  for (auto run : other.runs()) {
    run.range.location += offset;
    if (!runs_.empty() && runs_.back().attributes == run.attributes &&
        runs_.back().range.end() == run.range.location) {
      runs_.back().range.length += run.range.length;
    } else {
      runs_.push_back(std::move(run));
    }
  }
}

void NSMutableAttributedString::appendStringAttributes(const std::string& text,
                                                       const NSTextAttributes& attributes) {
  appendText(text, attributes);
}
