// quillbox-cli: the container operations for scripts and servers.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "platform/escaped_text.h"
#include "platform/hardening.h"
#include "platform/process_arguments.h"
#include "platform/secure_zero.h"

namespace {
constexpr std::size_t kStackWiped = 512 * 1024;
}  // namespace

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
  // From here on the process list shows the command without the names.
  std::vector<std::string> names;
  for (const auto& file : options->files) {
    if (file != "-") names.push_back(file);  // standard input has no name
  }
  if (options->output) names.push_back(*options->output);
  if (options->passwordFile) names.push_back(*options->passwordFile);
  quillbox::platform::HideNamesFromProcessList(argc, argv, names);
  const int status = quillbox::cli::Run(*options);
  // Freed blocks were wiped as they were freed; what the command's calls left
  // on the stack below this frame (decoded text in local buffers) goes too.
  // Reading standard input takes the deepest frame, 64 KiB.
  quillbox::platform::secure_zero_stack(kStackWiped);
  return status;
}
