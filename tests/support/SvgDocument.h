#pragma once
// An SVG document read back with libxml2, for tests: the marks of the map and its tick labels.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace test {

class SvgDocument {
 public:
  struct Use {
    double x = 0, y = 0;   ///< centre
    std::string href;      ///< the shape it draws
    std::string fill;      ///< colour
    std::string title;     ///< tooltip
  };
  struct Text {
    double x = 0, y = 0;
    std::string content;
  };

  /// Parses `bytes`; ok() is false when it is no well-formed XML.
  explicit SvgDocument(const std::string& bytes)
      : m_doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "map.svg", nullptr, XML_PARSE_NONET),
              xmlFreeDoc) {}

  bool ok() const { return m_doc != nullptr; }
  std::string rootName() const { return name(xmlDocGetRootElement(m_doc.get())); }

  /// The <use> children of the group of this class ("marks", "legend").
  std::vector<Use> uses(const std::string& group) const {
    std::vector<Use> out;
    for (xmlNodePtr g : groups(group))
      for (xmlNodePtr n = g->children; n; n = n->next)
        if (name(n) == "use")
          out.push_back({number(n, "x"), number(n, "y"), attr(n, "href"), attr(n, "fill"), childText(n, "title")});
    return out;
  }
  /// The <text> elements of the group of this class.
  std::vector<Text> texts(const std::string& group) const {
    std::vector<Text> out;
    for (xmlNodePtr g : groups(group))
      for (xmlNodePtr n = g->children; n; n = n->next)
        if (name(n) == "text") out.push_back({number(n, "x"), number(n, "y"), content(n)});
    return out;
  }

 private:
  static std::string name(xmlNodePtr n) { return n && n->type == XML_ELEMENT_NODE ? reinterpret_cast<const char*>(n->name) : ""; }
  static std::string attr(xmlNodePtr n, const char* a) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(a));
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
  }
  static double number(xmlNodePtr n, const char* a) { return std::stod(attr(n, a).empty() ? "nan" : attr(n, a)); }
  static std::string content(xmlNodePtr n) {
    xmlChar* v = xmlNodeGetContent(n);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
  }
  static std::string childText(xmlNodePtr n, const char* child) {
    for (xmlNodePtr c = n->children; c; c = c->next)
      if (name(c) == child) return content(c);
    return "";
  }
  std::vector<xmlNodePtr> groups(const std::string& cls) const {
    std::vector<xmlNodePtr> out;
    if (!m_doc) return out;
    for (xmlNodePtr n = xmlDocGetRootElement(m_doc.get())->children; n; n = n->next)
      if (name(n) == "g" && attr(n, "class") == cls) out.push_back(n);
    return out;
  }

  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> m_doc;
};

}  // namespace test
