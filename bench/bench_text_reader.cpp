// The text line reader on a 50 MB tab-separated file, against the plainest reading of the same
// file in the same run: one read into a string, then string_view scans for CR LF and TAB that
// copy each line's fields into a fresh vector of strings (what the reader's callers receive).
// Two files: plain ASCII rows, and rows whose names hold a byte above 127 (converted to UTF-8
// by the reader, not by the baseline).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "settings/TextFileReader.h"

namespace {

constexpr std::size_t kTargetBytes = 50u * 1024 * 1024;

/// The file, written once per process into a temporary folder and removed at exit.
class BenchFile {
 public:
  /// `rows` rows, or rows up to 50 MB when 0.
  explicit BenchFile(bool accented, std::size_t rows = 0) {
    std::string folder = (std::filesystem::temp_directory_path() / "orv-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    m_folder = folder;
    m_path = folder + "/table.txt";
    std::string text;
    text.reserve(rows != 0 ? rows * 64 : kTargetBytes + 256);
    // Rows like those of the transformations file, with a few bytes above 127 in the names.
    for (std::size_t row = 1; rows != 0 ? row <= rows : text.size() < kTargetBytes; ++row) {
      text += std::to_string(row);
      text += accented ? "\t1\t-1\tC6H8O6\t176.032\tGlucuronidation \xE9tape "
                       : "\t1\t-1\tC6H8O6\t176.032\tGlucuronidation etape ";
      text += std::to_string(row % 97);
      text += "\r\n";
    }
    m_bytes = text.size();
    FILE* f = std::fopen(m_path.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
  }
  ~BenchFile() {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
  const std::string& path() const { return m_path; }
  std::size_t bytes() const { return m_bytes; }

 private:
  std::string m_folder, m_path;
  std::size_t m_bytes = 0;
};

const BenchFile& benchFile(bool accented) {
  static BenchFile plain(false);
  static BenchFile withAccents(true);
  return accented ? withAccents : plain;
}

std::size_t readAndSplitViews(const BenchFile& file) {
  std::string text(file.bytes(), '\0');
  int fd = ::open(file.path().c_str(), O_RDONLY);
  if (fd < 0 || ::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  ::close(fd);
  std::string_view rest(text);
  std::size_t fields = 0;
  while (!rest.empty()) {
    std::size_t end = rest.find("\r\n");
    std::string_view current = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    std::vector<std::string> line;
    line.reserve(8);
    while (!current.empty()) {
      std::size_t tab = current.find('\t');
      line.emplace_back(current.substr(0, tab));
      current = tab == std::string_view::npos ? std::string_view() : current.substr(tab + 1);
    }
    fields += line.size();
  }
  return fields;
}

void BM_Baseline_ReadAndSplitViews(benchmark::State& state) {
  const BenchFile& file = benchFile(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(readAndSplitViews(file));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes()));
}

std::size_t readWithTheReader(const BenchFile& file) {
  orvalis::TextFileReader reader;
  reader.SetFile(file.path());
  std::size_t fields = 0;
  while (reader.MoreLines()) fields += reader.ReadNextLine().count();
  return fields;
}

void BM_TextFileReader(benchmark::State& state) {
  const BenchFile& file = benchFile(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(readWithTheReader(file));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes()));
}

// Tables of a run's size: 60 rows, read 100 times (a lab's batch of 100 drugs), and 10,000 rows.
const BenchFile& tableFile(std::size_t rows) {
  static BenchFile sixty(false, 60);
  static BenchFile tenThousand(false, 10000);
  return rows == 60 ? sixty : tenThousand;
}
int readsOf(std::size_t rows) { return rows == 60 ? 100 : 1; }

void BM_Baseline_ReadAndSplitViewsTable(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  for (auto _ : state)
    for (int i = 0; i < readsOf(rows); ++i) benchmark::DoNotOptimize(readAndSplitViews(tableFile(rows)));
}

void BM_TextFileReaderTable(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  for (auto _ : state)
    for (int i = 0; i < readsOf(rows); ++i) benchmark::DoNotOptimize(readWithTheReader(tableFile(rows)));
}

}  // namespace

// Argument 0: plain ASCII file; 1: a byte above 127 in every row.
BENCHMARK(BM_Baseline_ReadAndSplitViews)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TextFileReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Baseline_ReadAndSplitViewsTable)->Arg(60)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextFileReaderTable)->Arg(60)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
