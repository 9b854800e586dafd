/*
 * Reads an OpenStreetMap XML file as a forward-only cursor over libxml2's text reader. A caller
 * loops on nextTopLevelElement and, inside an element, on forEachChildElement; isNamed and
 * attribute look at whichever node the cursor is on. Both loops record the last read result in
 * status_ (1 a node, 0 the end, negative an error), from which finishError builds its message once
 * the loop is over.
 */
#include "sdk/places/NVXOSMXMLReader.h"

#include <algorithm>

std::unique_ptr<NVXOSMXMLReader> NVXOSMXMLReader::openFile(const std::string& path) {
  xmlTextReader* reader = xmlReaderForFile(
      path.c_str(), nullptr,
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT);
  if (!reader) return nullptr;
  return std::unique_ptr<NVXOSMXMLReader>(new NVXOSMXMLReader(reader));
}

NVXOSMXMLReader::NVXOSMXMLReader(xmlTextReader* reader) : reader_(reader) {
  // libxml2 keeps this pointer as the handler's context, so the object must stay at one address
  // while the reader lives.
  xmlTextReaderSetStructuredErrorHandler(reader_, captureError, this);
}

NVXOSMXMLReader::~NVXOSMXMLReader() { xmlFreeTextReader(reader_); }

void NVXOSMXMLReader::captureError(void* context, xmlErrorPtr error) {
  auto* self = static_cast<NVXOSMXMLReader*>(context);
  if (!self->errorMessage_.empty() || !error || error->level < XML_ERR_ERROR) return;
  self->errorMessage_ = error->message ? error->message : "malformed XML";
  while (!self->errorMessage_.empty() && self->errorMessage_.back() == '\n')
    self->errorMessage_.pop_back();
  self->errorLine_ = error->line;
}

bool NVXOSMXMLReader::nextTopLevelElement() {
  // Testing status_ first keeps a call after the end or an error from reading again. Elements
  // deeper than 1 are passed over, so a caller may skip an element by just calling again.
  while (status_ == 1 && (status_ = xmlTextReaderRead(reader_)) == 1) {
    if (xmlTextReaderNodeType(reader_) != XML_READER_TYPE_ELEMENT) continue;
    int depth = xmlTextReaderDepth(reader_);
    if (depth == 0) {
      if (!isNamed("osm")) {
        foreignRoot_ = true;
        return false;
      }
      sawOSM_ = true;
    } else if (depth == 1) {
      return true;
    }
  }
  return false;
}

bool NVXOSMXMLReader::forEachChildElement(const std::function<void()>& element) {
  // <node/> produces no end-element event; waiting for one would run on into the following
  // siblings.
  if (xmlTextReaderIsEmptyElement(reader_)) return true;
  while ((status_ = xmlTextReaderRead(reader_)) == 1) {
    int type = xmlTextReaderNodeType(reader_);
    // An end tag has the depth of its start tag, so depth 1 closes the top-level element, while a
    // nested end tag is at 2 or more.
    if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(reader_) == 1) return true;
    if (type == XML_READER_TYPE_ELEMENT) element();
  }
  return false;
}

bool NVXOSMXMLReader::isNamed(const char* name) const {
  return xmlStrEqual(xmlTextReaderConstLocalName(reader_), reinterpret_cast<const xmlChar*>(name));
}

std::string NVXOSMXMLReader::attribute(const char* name) const {
  xmlChar* value = xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

uint64_t NVXOSMXMLReader::bytesConsumed() const {
  // libxml2 answers -1 on failure, which the unsigned cast would turn into a huge count.
  return static_cast<uint64_t>(std::max(0L, xmlTextReaderByteConsumed(reader_)));
}

std::string NVXOSMXMLReader::finishError() const {
  // Tested first because a foreign root leaves status_ at 1, which the next test would report as
  // malformed XML.
  if (foreignRoot_) return "the file is not OpenStreetMap XML (its root element is not <osm>)";
  if (status_ != 0 || !errorMessage_.empty()) {
    return "the XML is not well formed" +
           (errorLine_ ? " at line " + std::to_string(errorLine_) : std::string()) +
           (errorMessage_.empty() ? std::string() : ": " + errorMessage_);
  }
  if (!sawOSM_) return "the file is not OpenStreetMap XML (no <osm> element)";
  return {};
}
