#pragma once
// An SVG document read back with libxml2, for tests: the marks of the map and its tick labels.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>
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
  struct Line {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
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
  /// The <line> elements of the group of this class.
  std::vector<Line> lines(const std::string& group) const {
    std::vector<Line> out;
    for (xmlNodePtr g : groups(group))
      for (xmlNodePtr n = g->children; n; n = n->next)
        if (name(n) == "line") out.push_back({number(n, "x1"), number(n, "y1"), number(n, "x2"), number(n, "y2")});
    return out;
  }
  /// The axes as the picture labels them: each tick label's value at its grid line.
  struct Axes {
    std::vector<std::pair<double, double>> x, y;  ///< (m/z, pixel)
    double q1(double px) const { return at(x, px); }
    double q3(double py) const { return at(y, py); }
    static double at(const std::vector<std::pair<double, double>>& t, double p) {
      const auto& [v0, p0] = t.front();
      const auto& [v1, p1] = t.back();
      return v0 + (p - p0) * (v1 - v0) / (p1 - p0);
    }
  };
  /// The grid lines of the "grid" group paired in order with the number labels of "axes" (the Q1
  /// labels share one base line, the Q3 labels follow). @throw std::runtime_error for fewer than two a side.
  Axes axes() const {
    std::vector<Text> xs, ys;
    const auto labels = texts("axes");
    for (const auto& t : labels)
      if (t.content.find("m/z") == std::string::npos) (std::abs(t.y - labels.front().y) < 0.01 ? xs : ys).push_back(t);
    std::vector<double> vertical, horizontal;
    for (const auto& l : lines("grid")) (l.x1 == l.x2 ? vertical : horizontal).push_back(l.x1 == l.x2 ? l.x1 : l.y1);
    if (xs.size() < 2 || ys.size() < 2 || xs.size() != vertical.size() || ys.size() != horizontal.size())
      throw std::runtime_error("tick labels and grid lines do not pair");
    Axes a;
    for (std::size_t i = 0; i < xs.size(); ++i) a.x.emplace_back(std::stod(xs[i].content), vertical[i]);
    for (std::size_t i = 0; i < ys.size(); ++i) a.y.emplace_back(std::stod(ys[i].content), horizontal[i]);
    return a;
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
