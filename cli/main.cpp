// quillbox-cli: the container operations for scripts and servers.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "platform/escaped_text.h"
#include "platform/hardening.h"

int main(int argc, char** argv) {
  // Before any password is read: no core file, no debugger of the same user.
  quillbox::platform::HardenProcess();
  // From the first moment a file or the terminal could be touched.
  quillbox::cli::CatchEndingSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = quillbox::cli::ParseOptions(args, error);
  if (!options) {
    // The error may quote an argument, which may hold anything.
    std::fprintf(stderr, "quillbox-cli: %s\nTry 'quillbox-cli --help'.\n",
                 quillbox::platform::Escaped(error).c_str());
    return 2;
  }
  return quillbox::cli::Run(*options);
}
