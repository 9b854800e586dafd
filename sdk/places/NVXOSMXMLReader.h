#pragma once

#include <libxml/xmlreader.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// An OpenStreetMap XML file read element by element with libxml2's streaming reader, with no
// network, no DTD and no entity expansion: the file is data, not instructions. Keeps the first
// error libxml2 reports, so that a reader can finish with one clear message.
class NVXOSMXMLReader {
 public:
  // Null when the file cannot be opened.
  static std::unique_ptr<NVXOSMXMLReader> openFile(const std::string& path);
  ~NVXOSMXMLReader();
  NVXOSMXMLReader(const NVXOSMXMLReader&) = delete;
  NVXOSMXMLReader& operator=(const NVXOSMXMLReader&) = delete;

  // Moves to the next element directly under the root, <osm> (a node, way or relation). False
  // at the end of the file, on malformed XML and when the root is not <osm>: finishError tells.
  bool nextTopLevelElement();
  // Calls back for each child element of the element the reader is on, up to its end. False
  // when the document ended or broke inside it.
  bool forEachChildElement(const std::function<void()>& element);

  bool isNamed(const char* name) const;
  // The attribute's text, empty when absent.
  std::string attribute(const char* name) const;
  uint64_t bytesConsumed() const;

  // Why reading stopped short, or empty when the whole file was read as OpenStreetMap XML.
  std::string finishError() const;

 private:
  explicit NVXOSMXMLReader(xmlTextReader* reader);
  static void captureError(void* context, xmlErrorPtr error);

  xmlTextReader* reader_;
  int status_ = 1;
  bool sawOSM_ = false;
  bool foreignRoot_ = false;
  std::string errorMessage_;
  int errorLine_ = 0;
};
