#include "sdk/places/NVXHTMLAttributions.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <mutex>
#include <string_view>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUnicode.h"

namespace {

constexpr int kParseOptions = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                              HTML_PARSE_RECOVER | HTML_PARSE_IGNORE_ENC;

bool isHTMLSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Valid UTF-8 for the parser, which otherwise guesses another encoding for the whole fragment.
// NULs become U+FFFD too, as a browser reads them.
std::string sanitizedUTF8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t offset = 0; offset < bytes.size();) {
    char32_t c = NSUnicodeDecodeUTF8(bytes, offset);
    NSUnicodeAppendUTF8(out, c == 0 ? U'\uFFFD' : c);
  }
  return out;
}

// At most the cap, cut before a UTF-8 continuation byte so that no character is split.
std::string_view capped(std::string_view fragment) {
  if (fragment.size() <= kNVXHTMLAttributionMaxBytes) return fragment;
  std::size_t cut = kNVXHTMLAttributionMaxBytes;
  while (cut > 0 && (static_cast<unsigned char>(fragment[cut]) & 0xC0) == 0x80)
    --cut;
  NSLog(NSStringWithFormat(
      "NVXConvertHTMLArrayToAttributedString: an attribution of %@ bytes was cut to its first "
      "%@ bytes.",
      std::to_string(fragment.size()), std::to_string(cut)));
  return fragment.substr(0, cut);
}

bool nameIs(const xmlNode* node, const char* name) {
  return node->name && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The runs of the converted text, neighbours with equal attributes merged as they come.
class RunList {
 public:
  void append(std::string_view text, const NSTextAttributes& attributes) {
    if (text.empty()) return;
    if (!runs_.empty() && runs_.back().second == attributes)
      runs_.back().first += text;
    else
      runs_.emplace_back(std::string(text), attributes);
  }
  bool empty() const { return runs_.empty(); }

  // Appending runs one by one re-merges the whole string each time; pairwise joining keeps a
  // text of many runs (a huge fragment) at n log n.
  std::shared_ptr<NSMutableAttributedString> build() const {
    std::vector<std::shared_ptr<NSMutableAttributedString>> pieces;
    pieces.reserve(runs_.size());
    for (const auto& [text, attributes] : runs_) {
      auto piece = NSMutableAttributedString::initWithString("");
      piece->appendStringAttributes(text, attributes);
      pieces.push_back(std::move(piece));
    }
    if (pieces.empty()) return NSMutableAttributedString::initWithString("");
    while (pieces.size() > 1) {
      std::vector<std::shared_ptr<NSMutableAttributedString>> joined;
      joined.reserve((pieces.size() + 1) / 2);
      for (std::size_t i = 0; i < pieces.size(); i += 2) {
        if (i + 1 < pieces.size()) pieces[i]->appendAttributedString(*pieces[i + 1]);
        joined.push_back(std::move(pieces[i]));
      }
      pieces = std::move(joined);
    }
    return pieces.front();
  }

 private:
  std::vector<std::pair<std::string, NSTextAttributes>> runs_;
};

// Writes one fragment's text into the runs, collapsing white space as a browser does.
class FragmentWriter {
 public:
  // `separated`: a fragment with text came before, so this one's text starts with ", ".
  FragmentWriter(RunList& runs, bool separated) : runs_(runs), separated_(separated) {}

  void text(std::string_view text, const NSTextAttributes& attributes) {
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t start = i;
      if (isHTMLSpace(text[i])) {
        while (i < text.size() && isHTMLSpace(text[i]))
          ++i;
        if (wroteText_ && !afterBreak_) {
          pendingSpace_ = true;
          spaceAttributes_ = attributes;
        }
        continue;
      }
      while (i < text.size() && !isHTMLSpace(text[i]))
        ++i;
      if (!wroteText_ && separated_) runs_.append(", ", NSTextAttributes{});
      flushSpace();
      runs_.append(text.substr(start, i - start), attributes);
      wroteText_ = true;
      afterBreak_ = false;
    }
  }

  void lineBreak(const NSTextAttributes& attributes) {
    if (!wroteText_) return;
    pendingSpace_ = false;
    runs_.append("\n", attributes);
    afterBreak_ = true;
  }

  bool wroteText() const { return wroteText_; }

 private:
  void flushSpace() {
    if (pendingSpace_) runs_.append(" ", spaceAttributes_);
    pendingSpace_ = false;
  }

  RunList& runs_;
  bool separated_;
  bool wroteText_ = false;
  bool afterBreak_ = false;
  bool pendingSpace_ = false;
  NSTextAttributes spaceAttributes_;
};

// The attributes in force inside the open elements.
struct StyleState {
  int bold = 0;
  int italic = 0;
  // The addresses of the open links, innermost last; empty for an unsafe one.
  std::vector<std::string> links;

  NSTextAttributes attributes() const {
    NSTextAttributes result;
    if (bold || italic) {
      UIFont font;
      font.bold = bold > 0;
      font.italic = italic > 0;
      result.font = font;
    }
    // The innermost link decides: an unsafe one inside a safe one is plain text.
    if (!links.empty() && !links.back().empty()) result.link = links.back();
    return result;
  }
};

bool isBold(const xmlNode* node) {
  return nameIs(node, "b") || nameIs(node, "strong");
}
bool isItalic(const xmlNode* node) {
  return nameIs(node, "i") || nameIs(node, "em");
}
bool isLink(const xmlNode* node) {
  return nameIs(node, "a");
}
bool isDropped(const xmlNode* node) {
  return nameIs(node, "script") || nameIs(node, "style");
}

void enterElement(const xmlNode* node, StyleState& style) {
  if (isBold(node)) ++style.bold;
  if (isItalic(node)) ++style.italic;
  if (isLink(node)) {
    std::string link;
    if (xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href"))) {
      link = NVXSafeLinkForHref(reinterpret_cast<const char*>(href));
      xmlFree(href);
    }
    style.links.push_back(std::move(link));
  }
}

void leaveElement(const xmlNode* node, StyleState& style) {
  if (isBold(node)) --style.bold;
  if (isItalic(node)) --style.italic;
  if (isLink(node) && !style.links.empty()) style.links.pop_back();
}

// Walks the tree without recursion (the parser allows deep nesting), entering and leaving
// elements in document order.
void writeTree(xmlNode* root, FragmentWriter& writer) {
  StyleState style;
  xmlNode* node = root;
  while (node) {
    bool descend = false;
    if (node->type == XML_ELEMENT_NODE) {
      if (nameIs(node, "br")) {
        writer.lineBreak(style.attributes());
      } else if (!isDropped(node)) {
        enterElement(node, style);
        descend = node->children != nullptr;
        if (!descend) leaveElement(node, style);
      }
    } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content)
        writer.text(reinterpret_cast<const char*>(node->content), style.attributes());
    }
    if (descend) {
      node = node->children;
      continue;
    }
    // Up until there is a next sibling, leaving the elements on the way.
    while (node && node != root && !node->next) {
      node = node->parent;
      if (node && node->type == XML_ELEMENT_NODE) leaveElement(node, style);
    }
    if (!node || node == root) break;
    node = node->next;
  }
}

void initParserOnce() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace

std::string NVXSafeLinkForHref(const std::string& href) {
  std::string link;
  link.reserve(href.size());
  for (char c : href) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    link += c;
  }
  std::size_t first = link.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  link = link.substr(first, link.find_last_not_of(' ') - first + 1);

  std::string scheme;
  for (char c : link.substr(0, 8))
    scheme += asciiLower(c);
  for (std::string_view allowed : {"http:", "https:", "mailto:"}) {
    if (std::string_view(scheme).starts_with(allowed)) return link;
  }
  return {};
}

std::shared_ptr<NSAttributedString> NVXConvertHTMLArrayToAttributedString(
    const std::vector<std::string>& fragments) {
  initParserOnce();
  RunList runs;
  bool wroteFragment = false;
  for (const auto& raw : fragments) {
    std::string html = sanitizedUTF8(capped(raw));
    if (html.empty()) continue;
    FragmentWriter writer(runs, wroteFragment);
    htmlDocPtr doc =
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", kParseOptions);
    if (doc) {
      if (xmlNode* root = xmlDocGetRootElement(doc)) writeTree(root, writer);
      xmlFreeDoc(doc);
    }
    wroteFragment = wroteFragment || writer.wroteText();
  }
  return runs.build();
}
