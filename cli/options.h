// The command line of quillbox-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillbox::cli {

enum class Command { Encrypt, Decrypt, Shred, Seal, Open, Help, Version };

struct Options {
  Command command = Command::Help;
  std::optional<std::string> passwordFile;
  std::optional<int> passwordFd;
  bool hideNames = false;
  bool yes = false;
  bool recursive = false;
  bool keepRandomOutput = false;      // decrypt: write outputs that look like random data
  std::optional<std::string> output;  // seal -o, open -o
  std::vector<std::string> files;
};

// Parses argv; on a usage error returns nothing and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

}  // namespace quillbox::cli
