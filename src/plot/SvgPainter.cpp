#include "plot/SvgPainter.h"

#include "plot/TransitionMap.h"

#include "platform/Unicode.h"
#include "platform/XmlWriterLibrary.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace plot {
namespace {

const platform::XmlWriterLibrary& xml() { return platform::xmlWriterLibrary(); }

const char* shapeName(MarkerShape s) {
  switch (s) {
    case MarkerShape::Square: return "square";
    case MarkerShape::Circle: return "circle";
    case MarkerShape::TriangleUp: return "triangle";
    case MarkerShape::Diamond: return "diamond";
    case MarkerShape::Cross: return "cross";
  }
  return "circle";
}

std::string hex(const Color& c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (uint8_t v : {c.r, c.g, c.b}) {
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
  }
  return out;
}

const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Text as XML 1.0 may hold it: a malformed UTF-8 sequence, a control character other than TAB
// and line ends, and the noncharacters U+FFFE and U+FFFF become U+FFFD.
std::string xmlText(std::string_view in) {
  static constexpr const char* kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') out += kReplacement;
      else out += static_cast<char>(c);
      ++i;
      continue;
    }
    const platform::Utf8Char next = platform::utf8CharAt(in, i);
    if (next.valid && platform::isXmlCharacter(next.code)) out.append(in.substr(i, next.length));
    else out += kReplacement;
    i += next.valid ? next.length : 1;  // one U+FFFD for each byte that starts no character
  }
  return out;
}

}  // namespace

std::string svgNumber(double value) {
  if (!std::isfinite(value)) return "0";
  std::array<char, 64> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, 2);
  std::string text(buf.data(), res.ptr);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

struct SvgPainter::Writer {
  xmlBufferPtr buffer = xml().xmlBufferCreate();
  xmlTextWriterPtr writer = buffer ? xml().xmlNewTextWriterMemory(buffer, 0) : nullptr;
  ~Writer() {
    if (writer) xml().xmlFreeTextWriter(writer);
    if (buffer) xml().xmlBufferFree(buffer);
  }
};

SvgPainter::SvgPainter() : m_writer(std::make_unique<Writer>()) { m_failed = m_writer->writer == nullptr; }

SvgPainter::~SvgPainter() = default;

namespace {

// Each call reports failure as a negative number; the painter remembers the first.
struct Out {
  xmlTextWriterPtr w;
  bool& failed;
  void check(int rc) {
    if (rc < 0) failed = true;
  }
  void open(const char* name) { check(xml().xmlTextWriterStartElement(w, x(name))); }
  void close() { check(xml().xmlTextWriterEndElement(w)); }
  void attr(const char* name, const std::string& value) { check(xml().xmlTextWriterWriteAttribute(w, x(name), x(value.c_str()))); }
  void attr(const char* name, double value) { attr(name, svgNumber(value)); }
  void paint(const char* what, const Color& c) {
    if (c.alpha <= 0) {
      attr(what, std::string("none"));
      return;
    }
    attr(what, hex(c));
    if (c.alpha < 1) attr((std::string(what) + "-opacity").c_str(), svgNumber(c.alpha));
  }
  void content(std::string_view text) { check(xml().xmlTextWriterWriteString(w, x(xmlText(text).c_str()))); }
};

}  // namespace

void SvgPainter::begin(double width, double height) {
  Out o{m_writer->writer, m_failed};
  if (m_failed) return;
  // One element a line, so that two pictures compare with diff.
  o.check(xml().xmlTextWriterSetIndent(o.w, 1));
  o.check(xml().xmlTextWriterSetIndentString(o.w, x(" ")));
  o.check(xml().xmlTextWriterStartDocument(o.w, "1.0", "UTF-8", nullptr));
  o.open("svg");
  o.attr("xmlns", std::string("http://www.w3.org/2000/svg"));
  o.attr("xmlns:xlink", std::string("http://www.w3.org/1999/xlink"));
  o.attr("version", std::string("1.1"));
  o.attr("width", width);
  o.attr("height", height);
  o.attr("viewBox", "0 0 " + svgNumber(width) + " " + svgNumber(height));
  o.attr("font-family", std::string(kFontFamily) + ", Liberation Sans, Arial, sans-serif");
}

void SvgPainter::end() {
  Out o{m_writer->writer, m_failed};
  if (m_failed) return;
  if (!m_shapes.empty()) {
    o.open("defs");
    for (const auto& [key, id] : m_shapes) {
      const auto shape = static_cast<MarkerShape>(key.first);
      const double h = key.second / 2;
      switch (shape) {
        case MarkerShape::Square:
          o.open("rect");
          o.attr("id", id);
          o.attr("x", -h);
          o.attr("y", -h);
          o.attr("width", key.second);
          o.attr("height", key.second);
          break;
        case MarkerShape::Circle:
          o.open("circle");
          o.attr("id", id);
          o.attr("r", h);
          break;
        case MarkerShape::TriangleUp:
          o.open("path");
          o.attr("id", id);
          o.attr("d", "M0," + svgNumber(-h * 1.15) + "L" + svgNumber(h * 1.15) + "," + svgNumber(h) + "L" +
                          svgNumber(-h * 1.15) + "," + svgNumber(h) + "Z");
          break;
        case MarkerShape::Diamond:
          o.open("path");
          o.attr("id", id);
          o.attr("d", "M0," + svgNumber(-h * 1.2) + "L" + svgNumber(h * 1.2) + ",0L0," + svgNumber(h * 1.2) + "L" +
                          svgNumber(-h * 1.2) + ",0Z");
          break;
        case MarkerShape::Cross:
          o.open("path");
          o.attr("id", id);
          o.attr("d", "M" + svgNumber(-h) + "," + svgNumber(-h) + "L" + svgNumber(h) + "," + svgNumber(h) + "M" +
                          svgNumber(-h) + "," + svgNumber(h) + "L" + svgNumber(h) + "," + svgNumber(-h));
          break;
      }
      o.close();
    }
    o.close();
  }
  o.check(xml().xmlTextWriterEndDocument(o.w));  // closes every open element
  o.check(xml().xmlTextWriterFlush(o.w));
}

void SvgPainter::beginGroup(std::string_view role) {
  Out o{m_writer->writer, m_failed};
  o.open("g");
  o.attr("class", std::string(role));
}

void SvgPainter::endGroup() { Out{m_writer->writer, m_failed}.close(); }

void SvgPainter::rect(double rx, double ry, double w, double h, const Color& fill, const Color& stroke, double strokeWidth) {
  Out o{m_writer->writer, m_failed};
  o.open("rect");
  o.attr("x", rx);
  o.attr("y", ry);
  o.attr("width", w);
  o.attr("height", h);
  o.paint("fill", fill);
  if (stroke.alpha > 0) {
    o.paint("stroke", stroke);
    o.attr("stroke-width", strokeWidth);
  }
  o.close();
}

void SvgPainter::line(double x1, double y1, double x2, double y2, const Color& color, double width) {
  Out o{m_writer->writer, m_failed};
  o.open("line");
  o.attr("x1", x1);
  o.attr("y1", y1);
  o.attr("x2", x2);
  o.attr("y2", y2);
  o.paint("stroke", color);
  o.attr("stroke-width", width);
  o.close();
}

void SvgPainter::text(double tx, double ty, std::string_view utf8, const TextStyle& style) {
  Out o{m_writer->writer, m_failed};
  o.open("text");
  o.attr("x", tx);
  o.attr("y", ty);
  o.attr("font-size", style.size);
  if (style.bold) o.attr("font-weight", std::string("bold"));
  if (style.anchor != TextAnchor::Start)
    o.attr("text-anchor", std::string(style.anchor == TextAnchor::Middle ? "middle" : "end"));
  o.paint("fill", style.color);
  o.content(utf8);
  o.close();
}

void SvgPainter::mark(const Mark& m) {
  const auto key = std::make_pair(static_cast<int>(m.shape), m.size);
  auto it = m_shapes.find(key);
  if (it == m_shapes.end())
    it = m_shapes.emplace(key, std::string(kMarkClass) + "-" + shapeName(m.shape) + "-" + std::to_string(m_shapes.size())).first;
  Out o{m_writer->writer, m_failed};
  o.open("use");
  o.attr("xlink:href", "#" + it->second);
  o.attr("x", m.x);
  o.attr("y", m.y);
  o.paint("fill", m.fill);
  if (m.stroke.alpha > 0) {
    o.paint("stroke", m.stroke);
    o.attr("stroke-width", m.strokeWidth);
  }
  if (!m.tip.empty()) {
    o.open("title");
    o.content(m.tip);
    o.close();
  }
  o.close();
}

std::string transitionMapSvg(const MapData& data, double width, double height) {
  SvgPainter svg;
  drawTransitionMap(layoutTransitionMap(data, width, height), svg);
  return svg.document();
}

std::string SvgPainter::document() const {
  if (m_failed) throw std::runtime_error("the SVG writer failed");
  const auto* b = m_writer->buffer;
  return std::string(reinterpret_cast<const char*>(xml().xmlBufferContent(b)), static_cast<std::size_t>(xml().xmlBufferLength(b)));
}

}  // namespace plot
