#pragma once
// Reading and writing acquisition-method files (.dam): JSON documents described field by field
// in docs/method-files.md. The whole file is read and checked before an object is made, so a
// method in memory always satisfies the limits the file format states.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/sim/MethodObjects.h"

namespace host::sim {

/// The "format" member of every method file, and the one "version" this stand-in reads.
inline constexpr const char* kMethodFormat = "Velmora acquisition method";
inline constexpr int kMethodVersion = 1;
/// Largest method file read, and deepest JSON nesting accepted (device members included).
inline constexpr std::size_t kMaxMethodFileBytes = 64u * 1024u * 1024u;
inline constexpr int kMaxJsonDepth = 64;

/// The method in `bytes`; `source` names it in failures (usually the path).
/// @throw Error 321 "Invalid file format: <source>: ..." naming the line and column of a JSON
/// syntax error, or the member that is missing, of the wrong type, out of range or unknown.
std::shared_ptr<AcqMethod> parseMethod(std::string_view bytes, const std::string& source);

/// The method in the file at `path`. @throw Error: the platform's file failures, or as parseMethod.
std::shared_ptr<AcqMethod> loadMethodFile(const std::string& path);

/// The method as a JSON document, members in the documented order (for tools and tests; saving
/// writes the text directly).
nlohmann::ordered_json methodToJson(const AcqMethod& method);
/// The document as saved: indented by two blanks, an object that nests at most three levels on
/// one line, ending with a line feed; written from the objects without building a JSON tree.
/// @throw nlohmann::json::type_error for a text that is not UTF-8, as dump() does.
std::string methodToJsonText(const AcqMethod& method);
/// The same text, appended to `out`.
void appendMethodText(const AcqMethod& method, std::string& out);
/// The same text, written at the start of `room`, which keeps its size as spare room for the
/// next text (a run saves hundreds of methods through one room). The view lives as long as room.
std::string_view writeMethodText(const AcqMethod& method, std::string& room);

/// dump()'s text of a finite double ("315.995", "300.0", "1e+16"; nlohmann's Grisu2), written at
/// `first`, which has room for 40 characters; returns its end. A number with a short decimal form
/// is written without running Grisu2 where its digits are sure to be the same.
char* jsonNumberText(char* first, double value);

/// The double whose shortest decimal form is the float's shortest decimal form (35.1f -> 35.1),
/// so that single-precision values read back as they were written.
double decimalOfFloat(float value);

}  // namespace host::sim
