// The option table, in process: the forms getopt_long accepts, the usage
// errors, and the manual page's synopsis and option list against the table.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "cli/options.h"

namespace {

using quillbox::cli::Command;
using quillbox::cli::Options;
using quillbox::cli::ParseOptions;
using Args = std::vector<std::string>;

// The members after files default to what a parse leaves when the option isn't given. The cases
// below fill this struct by position, with {} standing for a skipped member (no value, or false),
// so a new member belongs at the end: one put in the middle would shift the values after it.
struct Expected {
  Command command;
  Args files;
  std::optional<std::string> passwordFile = std::nullopt;
  std::optional<int> passwordFd = std::nullopt;
  bool recursive = false, yes = false;
  std::optional<std::string> output = std::nullopt;
};

// The ASSERT returns from this helper alone, before the null result is dereferenced, so a table of
// cases carries on with its next entry after a parse that fails. The trace prints the arguments
// with each failure, since the line number is the same for all cases.
void ExpectParsed(const Args& args, const Expected& e) {
  SCOPED_TRACE(::testing::PrintToString(args));
  std::string error;
  const auto options = ParseOptions(args, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->command, e.command);
  EXPECT_EQ(options->files, e.files);
  EXPECT_EQ(options->passwordFile, e.passwordFile);
  EXPECT_EQ(options->passwordFd, e.passwordFd);
  EXPECT_EQ(options->recursive, e.recursive);
  EXPECT_EQ(options->yes, e.yes);
  EXPECT_EQ(options->output, e.output);
}

TEST(Options, TheFormsEveryOtherToolAccepts) {
  // The arguments start after the program's name. Short flags may be joined in either order: "-ry"
  // before the command and "-yr" after the operand both set recursive and yes.
  const std::pair<Args, Expected> cases[] = {
      {{"--password-file=pw", "encrypt", "a"}, {Command::Encrypt, {"a"}, "pw"}},
      {{"--password-file", "pw", "encrypt", "a"}, {Command::Encrypt, {"a"}, "pw"}},
      {{"--password-fd=3", "verify", "a"}, {Command::Verify, {"a"}, std::nullopt, 3}},
      {{"-ry", "shred", "d"}, {Command::Shred, {"d"}, std::nullopt, std::nullopt, true, true}},
      {{"shred", "d", "-yr"}, {Command::Shred, {"d"}, std::nullopt, std::nullopt, true, true}},
      // What follows "--" is a file, whatever it looks like.
      {{"decrypt", "--", "--yes", "-r"}, {Command::Decrypt, {"--yes", "-r"}}},
      {{"--", "decrypt", "--yes"}, {Command::Decrypt, {"--yes"}}},
      // Options after and between the operands, a value attached or apart.
      {{"decrypt", "a", "-r", "b"}, {Command::Decrypt, {"a", "b"}, {}, {}, true}},
      {{"open", "-oout.txt", "doc.sec"}, {Command::Open, {"doc.sec"}, {}, {}, {}, {}, "out.txt"}},
      {{"open", "doc.sec", "--output", "-"}, {Command::Open, {"doc.sec"}, {}, {}, {}, {}, "-"}},
      {{"seal", "-o", "x.sec", "-"}, {Command::Seal, {"-"}, {}, {}, {}, {}, "x.sec"}},
      // A unique beginning of a long option is that option, as getopt_long has it.
      {{"--recur", "--password-fi", "pw", "encrypt", "a"},
       {Command::Encrypt, {"a"}, "pw", {}, true}},
  };
  for (const auto& [args, expected] : cases) ExpectParsed(args, expected);

  // The order does not depend on the environment that getopt_long reads.
  setenv("POSIXLY_CORRECT", "1", 1);
  // With this variable set, getopt_long would stop at the first operand and leave "-r" as a second
  // file; the parse must still give one file and recursive set.
  ExpectParsed({"decrypt", "a", "-r"}, {Command::Decrypt, {"a"}, {}, {}, true});
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("POSIXLY_CORRECT");
}

TEST(Options, UsageErrorsSayWhatIsWrong) {
  // Messages are compared whole. For "-rx" the error names the letter at fault, not the cluster,
  // and "--pass" fails because it begins both --password-file and --password-fd.
  const std::pair<Args, std::string> cases[] = {
      {{"--yes=1", "shred", "a"}, "--yes takes no value"},
      {{"-x", "shred", "a"}, "unknown option: -x"},
      {{"-rx", "shred", "a"}, "unknown option: -x"},
      {{"--pass", "pw", "encrypt", "a"}, "unknown or ambiguous option: --pass"},
      {{"--bogus=3", "encrypt", "a"}, "unknown or ambiguous option: --bogus"},
      {{"seal", "-o"}, "-o needs a value"},
      {{"encrypt", "a", "--password-file"}, "--password-file needs a value"},
      {{"--password-fd", "x", "encrypt", "a"},
       "--password-fd needs a file descriptor number, not x"},
      {{"encrypt", "-o", "x", "a"}, "-o is for seal and open"},
      {{"--log-format=xml", "encrypt", "a"}, "--log-format takes text or json, not xml"},
      {{"-r", "open", "x.sec"}, "-r is for encrypt, decrypt, verify and shred"},
      {{"verify"}, "no files given"},
      {{"--", "--yes", "a"}, "unknown command: --yes"},
      {{"-r"}, "no command given"},
  };
  for (const auto& [args, message] : cases) {
    std::string error;
    EXPECT_FALSE(ParseOptions(args, error)) << ::testing::PrintToString(args);
    EXPECT_EQ(error, message) << ::testing::PrintToString(args);
  }
}

// The manual page with roff's escapes and font macros taken out: ".BR \-r
// ", " \-\-recursive" becomes "-r, --recursive".
std::vector<std::string> ManualLines() {
  // A page that can't be opened gives no lines, and the comparisons in the test below then fail
  // rather than pass on nothing.
  std::ifstream in(QUILLBOX_MANUAL_PAGE);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    // Only font macros followed by a space are cut, so .SH, .TP and .br stay for the caller to
    // find its way by. Spaces between a macro's arguments stay too, which is why the caller strips
    // spaces before comparing.
    line = std::regex_replace(line, std::regex(R"(^\.(B|I|BR|RB|BI|IB|RI|IR) )"), "");
    line = std::regex_replace(line, std::regex("\""), "");
    line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    lines.push_back(line);
  }
  return lines;
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values other than EOF, which a plain char may hold;
  // hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The SYNOPSIS lists every command of the table with its arguments, and
// OPTIONS every option in the form --help shows, in the same order.
TEST(Options, TheManualPageFollowsTheTable) {
  const auto lines = ManualLines();
  // One empty entry is there from the start to take the text before the first .br; each .br then
  // opens the next, and text lines in between are joined into one.
  std::vector<std::string> synopsis(1);
  std::vector<std::string> options;
  std::string section;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(".SH ")) section = lines[i].substr(4);
    if (section == "SYNOPSIS" && !lines[i].starts_with(".")) synopsis.back() += lines[i];
    if (section == "SYNOPSIS" && lines[i] == ".br") synopsis.emplace_back();
    // The line after .TP is the option's tag, and the bound check covers a .TP that ends the page.
    if (section == "OPTIONS" && lines[i] == ".TP" && i + 1 < lines.size()) {
      options.push_back(lines[i + 1]);
    }
  }
  std::vector<std::string> expected;
  for (const auto& c : quillbox::cli::CommandTable()) {
    std::string line = "quillbox-cli[option...]";
    line.append(c.name).append(c.synopsis);
    expected.push_back(WithoutSpaces(Lower(line)));
  }
  // This form has no entry in the command table, and must come last in the manual's synopsis.
  expected.push_back("quillbox-cli--help|--version");
  for (auto& line : synopsis) line = WithoutSpaces(line);
  EXPECT_EQ(synopsis, expected);

  std::vector<std::string> forms;
  for (const auto& o : quillbox::cli::OptionTable()) {
    std::string form;
    // An option with no letter starts at "--", and one with no value ends at its name: letter r
    // with name recursive gives "-r,--recursive".
    if (o.letter) form.append(1, '-').append(1, o.letter).append(",");
    form.append("--").append(o.name);
    if (o.value) form.append(Lower(o.value));
    forms.push_back(form);
  }
  for (auto& line : options) line = WithoutSpaces(line);
  // Only the table's side is lower-cased, so a value name in capitals in the manual fails here, as
  // does a missing, extra or reordered option.
  EXPECT_EQ(options, forms);
}

}  // namespace
