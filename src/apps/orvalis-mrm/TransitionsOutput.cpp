#include "TransitionsOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string_view>

#include "apps/RunCommandLine.h"
#include "apps/StandardStream.h"
#include "export/TransitionFormat.h"
#include "host/sim/MethodFile.h"
#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"

namespace orvalis_mrm {
namespace {

constexpr const char* kDeclusteringPotential = "DP";

// The DP the new methods take: new mass ranges are copies of the template of the starter's first
// experiment. None when the starter has no such parameter; the checks already read the starter.
std::optional<double> starterDeclusteringPotential(const std::string& path) {
  try {
    const auto method = host::sim::loadMethodFile(path);
    for (const auto& device : method->devices) {
      const auto ms = std::dynamic_pointer_cast<host::sim::MsMethod>(device);
      if (!ms) continue;
      if (ms->periods.empty() || ms->periods[0]->experiments.empty()) return std::nullopt;
      for (const auto& p : ms->periods[0]->experiments[0]->templ->table->parameters)
        if (p->name == kDeclusteringPotential) return host::sim::decimalOfFloat(p->start);
      return std::nullopt;
    }
  } catch (const platform::Error&) {
  }
  return std::nullopt;
}

/// Where --output sends the list.
enum class Destination {
  StandardOutput,  ///< "-", or the very file standard output goes to (/dev/stdout)
  Stream,          ///< a FIFO or character device: written straight, nothing to replace
  File,            ///< replaced whole; a folder or other kind is refused by the replace
};

Destination destinationOf(const std::string& path) {
  if (apps::isStandardStream(path)) return Destination::StandardOutput;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Destination::File;
  // Through standard output, so that no "wrote" line lands in the list and an append (>>) stays one.
  struct stat out {};
  if (::fstat(STDOUT_FILENO, &out) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino)
    return Destination::StandardOutput;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return Destination::Stream;
  return Destination::File;
}

orvalis::TransitionFormat chosenFormat(const TransitionsOutput& output, Destination destination) {
  if (output.format) return *orvalis::TransitionFormatNamed(*output.format);
  if (!output.file) return orvalis::TransitionFormat::Tsv;
  if (auto format = orvalis::TransitionFormatOfFile(*output.file)) return *format;
  // A pipe has no extension (/dev/fd/63): it gets what standard output gets.
  if (destination != Destination::File) return orvalis::TransitionFormat::Tsv;
  throw CLI::ValidationError("--output", "the extension of " + *output.file +
                                             " names no format (.tsv, .csv, .TraML or .svg): give --format");
}

// A FIFO or device cannot take a temporary renamed over it, and a stream is never left half a
// file: the bytes go straight in. A regular file put there since it was looked at is replaced whole.
void writeToStream(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw platform::fileError(errno, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    ::close(fd);
    platform::replaceFileAtomically(path, bytes);
    return;
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      throw platform::fileError(e, path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) throw platform::fileError(errno, path);
}

}  // namespace

void addTransitionsOutputOptions(CLI::App* cmd, TransitionsOutput& output) {
  cmd->add_option("--format", output.format,
                  "tsv (the default), skyline (Skyline's small-molecule CSV), openms (OpenMS's TSV), traml "
                  "(TraML 1.0.0) or svg (a Q1/Q3 map of the transitions); without it a file's extension decides "
                  "(.tsv, .csv, .TraML, .svg)")
      ->type_name("FORMAT")
      ->check(CLI::IsMember(orvalis::TransitionFormatNames()));
  cmd->add_option("--output", output.file,
                  "write the list to FILE (replaced whole) instead of standard output; - is standard output, a FIFO "
                  "or device (/dev/stdout, a pipe) is written straight")
      ->type_name("FILE");
}

void checkTransitionsOutput(const TransitionsOutput& output, const apps::KeptFiles& kept) {
  if (!output.file || apps::isStandardStream(*output.file)) return;
  if (const auto file = kept.find(*output.file))
    throw CLI::ValidationError("--output", *output.file + " is " + file->what +
                                               ", which the list would replace: name another file");
}

void writeTransitions(const orvalis::MVelmoraProcessing& run, const orvalis::MProcPrefs& prefs,
                      const TransitionsOutput& output) {
  const Destination destination = output.file ? destinationOf(*output.file) : Destination::StandardOutput;
  const auto format = chosenFormat(output, destination);
  const auto list = orvalis::DescribeTransitions(run, prefs, starterDeclusteringPotential(prefs.StarterMethod()));
  const std::string text = orvalis::WriteTransitions(list, format);
  switch (destination) {
    case Destination::StandardOutput:
      std::cout << text;
      return;
    case Destination::Stream: writeToStream(*output.file, text); break;
    case Destination::File: platform::replaceFileAtomically(*output.file, text); break;
  }
  std::cout << "wrote " << *output.file << "\n";
}

}  // namespace orvalis_mrm
