#include "platform/XmlWriterLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

// The run-time name of the library the build found.
constexpr const char* kLibrary = ORV_LIBXML2_SONAME;

template <class F>
void bind(void* handle, F& function, const char* name) {
  void* symbol = ::dlsym(handle, name);
  if (!symbol) throw std::runtime_error(std::string(kLibrary) + " lacks " + name);
  function = reinterpret_cast<F>(symbol);
}

XmlWriterLibrary load() {
  void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    throw std::runtime_error(std::string("cannot load ") + kLibrary + ": " + (why ? why : "unknown"));
  }
  // Kept loaded: the functions are called until the program ends.
  XmlWriterLibrary lib{};
#define ORV_BIND(name) bind(handle, lib.name, #name)
  ORV_BIND(xmlBufferCreate);
  ORV_BIND(xmlBufferFree);
  ORV_BIND(xmlBufferContent);
  ORV_BIND(xmlBufferLength);
  ORV_BIND(xmlNewTextWriterMemory);
  ORV_BIND(xmlOutputBufferCreateIO);
  ORV_BIND(xmlNewTextWriter);
  ORV_BIND(xmlFreeTextWriter);
  ORV_BIND(xmlTextWriterSetIndent);
  ORV_BIND(xmlTextWriterSetIndentString);
  ORV_BIND(xmlTextWriterStartDocument);
  ORV_BIND(xmlTextWriterEndDocument);
  ORV_BIND(xmlTextWriterStartElement);
  ORV_BIND(xmlTextWriterEndElement);
  ORV_BIND(xmlTextWriterWriteAttribute);
  ORV_BIND(xmlTextWriterWriteString);
  ORV_BIND(xmlTextWriterFlush);
#undef ORV_BIND
  return lib;
}

}  // namespace

const XmlWriterLibrary& xmlWriterLibrary() {
  // A failed load is tried again at the next call (a static's initialiser that throws is).
  static const XmlWriterLibrary lib = load();
  return lib;
}

}  // namespace platform
