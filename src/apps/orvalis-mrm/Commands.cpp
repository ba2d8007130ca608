#include "Commands.h"

#include <cstring>

namespace orvalis_mrm {

void addCommands(CLI::App& app, int argc, char** argv) {
  struct Command {
    const char* word;
    void (*add)(CLI::App&);
  };
  // In the order help lists them.
  static constexpr Command kCommands[] = {
      {"generate", addGenerateCommand},
      {"transitions", addTransitionsCommand},
      {"fragments", addFragmentsCommand},
      {"transformations", addTransformationsCommands},
  };
  const auto named = [&](const char* arg) -> const Command* {
    for (const auto& c : kCommands)
      if (std::strcmp(arg, c.word) == 0) return &c;
    return nullptr;
  };
  // Every command's options are many (the chemistry and structure ones above all): a run
  // builds only the tree of the command it names. Where another command's word comes later
  // too, the parser may weigh them against each other, so that all are built, as they are
  // for everything else, and what the parser says is the same either way.
  const Command* chosen = argc > 1 ? named(argv[1]) : nullptr;
  for (int i = 2; chosen && i < argc; ++i)
    if (const Command* other = named(argv[i]); other && other != chosen) chosen = nullptr;
  if (chosen) {
    chosen->add(app);
    return;
  }
  for (const auto& c : kCommands) c.add(app);
}

}  // namespace orvalis_mrm
