#include "generation/TransformationOffsets.h"

#include <cmath>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/MDialogUtils.h"
#include "host/DelimitedTextReader.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/LocaleNumbers.h"
#include "settings/CRegistry.h"

namespace orvalis {
namespace {

constexpr int32_t kAtEnd = -1;
// Fields of a transformations line, counted from 1.
constexpr std::size_t kUseField = 2;
constexpr std::size_t kCountField = 3;
constexpr std::size_t kFormulaField = 4;
constexpr std::size_t kOffsetField = 5;
constexpr std::size_t kNameField = 6;
constexpr int kOffsetDigits = 1;  // offsets are told apart by their "0.0" text

// A field of plain decimal digits with at most one point ("176.032", "-14.016") read as the
// table's reading of a leading number reads it (the same digits to from_chars, which rounds
// correctly); any other field goes that way itself. At most 15 digits, with digits on both sides
// of a point, are a whole number below 2^53 over a power of ten below 10^16, both exact doubles:
// their one correctly rounded division is the correctly rounded value, without the call.
double offsetOf(std::string_view field) {
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kExactDigits = 15;
  const bool negative = !field.empty() && field[0] == '-';
  uint64_t whole = 0;
  int digits = 0, after = 0;  // all digits; digits after the point
  bool point = false;
  for (std::size_t j = negative ? 1 : 0; j < field.size(); ++j) {
    const char c = field[j];
    if (c >= '0' && c <= '9') {
      whole = whole * 10 + static_cast<uint64_t>(c - '0');  // wraps only past 19 digits, not used then
      ++digits;
      after += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return platform::leadingNumber(field);
    }
  }
  if (digits > 0 && digits <= kExactDigits && (!point || (after > 0 && after < digits))) {
    const double v = static_cast<double>(whole) / kPowersOfTen[after];
    return negative ? -v : v;
  }
  if (digits == 0 || field.size() > 32) return platform::leadingNumber(field);
  double v = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(v)) return platform::leadingNumber(field);
  return v;
}

// Closes the reader however the read ends; a failing close must not hide the read's failure.
class ReaderCloser {
 public:
  explicit ReaderCloser(host::DelimitedTextReader& reader) : m_reader(reader) {}
  ~ReaderCloser() {
    try {
      m_reader.CloseFile();
    } catch (const std::exception&) {
    }
  }
  ReaderCloser(const ReaderCloser&) = delete;
  ReaderCloser& operator=(const ReaderCloser&) = delete;

 private:
  host::DelimitedTextReader& m_reader;
};


}  // namespace

TransformationOffsets TransformationOffsets::read(const MProcPrefs& prefs, const OffsetJudge& judge) {
  TransformationOffsets offsets;
  const std::string path =
      prefs.BUseOrvalisSettings() ? OrvalisTransformationsPath() : BaseFolder() + kTransformationsFileName;
  // Missing: no offsets. A folder there is no missing table: the reader says what it is.
  std::error_code noTable;
  if (!MDialogUtils::FileExists(path) && !std::filesystem::exists(path, noTable)) return offsets;

  auto reader = platform::com::queryFace<host::DelimitedTextReader>(
      platform::com::createInstance(host::kDelimitedTextReaderProgId));
  reader->OpenFile(path);
  ReaderCloser closer(*reader);
  (void)reader->ReadLine();  // the title line

  std::unordered_set<std::string> seen;  // the offsets' texts at kOffsetDigits
  for (int32_t row = 1;; ++row) {
    // A short line simply lacks its last fields: they read as empty text.
    const platform::Fields fields = reader->ReadLine();
    if (fields.get(kUseField) == "1") {
      double v = 0;
      try {
        v = offsetOf(fields.get(kOffsetField));
      } catch (const platform::Error& e) {  // beyond a double ("1e999"): the row is named
        throw platform::Error(e.number(), e.description() + ": row " + std::to_string(row) + " of " + path +
                                              ", mass offset \"" + std::string(fields.get(kOffsetField)) + "\"");
      }
      const std::string_view name = fields.get(kNameField);
      if (!seen.insert(platform::formatFixed(v, kOffsetDigits)).second) {
        offsets.coincident.push_back({row, std::string(name), v});
      } else {
        OffsetRow& r = offsets.rows.emplace_back();
        r.offset = v;
        r.row = row;
        r.count = fields.get(kCountField);
        r.formula = fields.get(kFormulaField);
        r.name = name;
        if (judge) r.judgement = judge(v, r.count, r.formula, r.name);
      }
    }
    if (reader->AtEnd() == kAtEnd) break;
  }
  return offsets;
}

std::vector<double> TransformationOffsets::values() const {
  std::vector<double> v;
  v.reserve(rows.size());
  for (const OffsetRow& r : rows) v.push_back(r.offset);
  return v;
}

std::string TransformationOffsets::moleculeName(int32_t offsetIndex) const {
  if (offsetIndex < 0) return "The parent";
  const OffsetRow& r = rows.at(static_cast<std::size_t>(offsetIndex));
  return "Metabolite \"" + (r.name.empty() ? "offset " + platform::formatFixed(r.offset, 3) : r.name) + "\"";
}

}  // namespace orvalis
