#pragma once
// libxml2's text writer, loaded when a document is first written: only the SVG and TraML outputs
// need it, and linking it (with the libraries it brings) would load it at every program start.

#include <libxml/xmlwriter.h>

namespace platform {

/// The writer's functions the outputs call, by their libxml2 names.
struct XmlWriterLibrary {
  decltype(&::xmlBufferCreate) xmlBufferCreate;
  decltype(&::xmlBufferFree) xmlBufferFree;
  decltype(&::xmlBufferContent) xmlBufferContent;
  decltype(&::xmlBufferLength) xmlBufferLength;
  decltype(&::xmlNewTextWriterMemory) xmlNewTextWriterMemory;
  decltype(&::xmlOutputBufferCreateIO) xmlOutputBufferCreateIO;
  decltype(&::xmlNewTextWriter) xmlNewTextWriter;
  decltype(&::xmlFreeTextWriter) xmlFreeTextWriter;
  decltype(&::xmlTextWriterSetIndent) xmlTextWriterSetIndent;
  decltype(&::xmlTextWriterSetIndentString) xmlTextWriterSetIndentString;
  decltype(&::xmlTextWriterStartDocument) xmlTextWriterStartDocument;
  decltype(&::xmlTextWriterEndDocument) xmlTextWriterEndDocument;
  decltype(&::xmlTextWriterStartElement) xmlTextWriterStartElement;
  decltype(&::xmlTextWriterEndElement) xmlTextWriterEndElement;
  decltype(&::xmlTextWriterWriteAttribute) xmlTextWriterWriteAttribute;
  decltype(&::xmlTextWriterWriteString) xmlTextWriterWriteString;
  decltype(&::xmlTextWriterFlush) xmlTextWriterFlush;
};

/// The library, loaded at the first call. @throw std::runtime_error when it cannot be loaded.
const XmlWriterLibrary& xmlWriterLibrary();

}  // namespace platform
