// The command line of the real program: help, version and a wrong option answer on the
// terminal without a display. (With no arguments it opens the display as before: the
// NoDisplay test shows it trying.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/process.h"

namespace e2e {
namespace {

struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output;  // what standard output starts with
  std::string errors;  // all of standard error
};

const std::string Help = "Uso: combinaciones [opción]\nUsage: combinaciones [option]\n";
const std::string Version = std::string("combinaciones ") + COMBINACIONES_VERSION + "\n";

// Standard error for an argument the program refuses: the error line and the hint.
std::string refused(const std::string& argument) {
  return "combinaciones: opción desconocida / unknown option: " + argument +
         "\nPruebe / Try: combinaciones --help\n";
}

const OptionCase OptionCases[] = {
    {"Help", {"--help"}, 0, Help, ""},
    {"HelpShort", {"-h"}, 0, Help, ""},
    {"Version", {"--version"}, 0, Version, ""},
    {"VersionShort", {"-V"}, 0, Version, ""},
    {"HelpWinsOverVersion", {"-V", "-h"}, 0, Help, ""},
    {"UnknownOption", {"--full-screen"}, 2, "", refused("--full-screen")},
    {"Argument", {"49"}, 2, "", refused("49")},
    {"UnknownAfterHelp", {"--help", "-x"}, 2, "", refused("-x")},
};

class Options : public ::testing::TestWithParam<OptionCase> {};

// Without a display: an attempt to open one would write the video error instead.
TEST_P(Options, AnswerWithoutADisplay) {
  const OptionCase& option = GetParam();
  std::vector<std::string> argv{COMBINACIONES_PROGRAM};
  argv.insert(argv.end(), option.arguments.begin(), option.arguments.end());
  std::optional<Process> program = Process::start(argv, cleanEnvironment());
  ASSERT_TRUE(program);
  EXPECT_EQ(program->waitForExit(Milliseconds(5000)), option.status);
  const std::string output = program->output();
  EXPECT_EQ(output.substr(0, option.output.size()), option.output) << output;
  if (option.output.empty()) {
    EXPECT_EQ(output, "");
  }
  EXPECT_EQ(program->errors(), option.errors);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Options, ::testing::ValuesIn(OptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The help names both options in both languages; the version names the licence.
TEST(CommandLine, HelpAndVersionSayWhatTheyShould) {
  std::optional<Process> help =
      Process::start({COMBINACIONES_PROGRAM, "--help"}, cleanEnvironment());
  ASSERT_TRUE(help);
  ASSERT_EQ(help->waitForExit(Milliseconds(5000)), 0);
  for (const char* text : {"-h, --help", "-V, --version", "muestra esta ayuda", "shows this help",
                           "Lista todas las combinaciones", "Lists every combination"})
    EXPECT_NE(help->output().find(text), std::string::npos) << text;

  std::optional<Process> version =
      Process::start({COMBINACIONES_PROGRAM, "--version"}, cleanEnvironment());
  ASSERT_TRUE(version);
  ASSERT_EQ(version->waitForExit(Milliseconds(5000)), 0);
  EXPECT_NE(version->output().find("GNU GPL"), std::string::npos) << version->output();
}

}  // namespace
}  // namespace e2e
