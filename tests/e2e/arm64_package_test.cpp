// The ARM package as a Raspberry Pi OS user meets it: the .deb that CPack packs from the
// ARM build, installed with apt-get into a fresh arm64 Debian root (tests/arm64/root, run
// there through qemu and binfmt_misc), and the installed program started from that root
// on this machine's X server, listing n = 7 to its summary.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "e2e/program_test.h"
#include "lister/lister.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class Arm64Package : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    char pattern[] = "/var/tmp/combinaciones-arm64-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
  }

  void TearDown() override {
    ProgramTest::TearDown();
    if (made_) {
      const CommandResult removed =
          runShell(std::string(COMBINACIONES_ARM64_ROOT) + " remove " + shellQuoted(root()),
                   Milliseconds(60000));
      EXPECT_EQ(removed.status, 0) << removed.output;
    }
    if (!scratch_.empty()) fs::remove_all(scratch_);
  }

  fs::path root() const { return scratch_ / "root"; }

  fs::path scratch_;
  bool made_ = false;
};

TEST_F(Arm64Package, InstallsWithAptInAFreshRootAndRunsToTheSummary) {
  // Packed from what the ARM build built, as `cpack -G DEB` in it does.
  const CommandResult packed =
      packDeb(COMBINACIONES_CPACK, COMBINACIONES_ARM64_CPACK_CONFIG, scratch_ / "out");
  ASSERT_EQ(packed.status, 0) << packed.output;
  const fs::path deb =
      scratch_ / "out" / ("combinaciones_" + std::string(COMBINACIONES_VERSION) + "_arm64.deb");
  ASSERT_TRUE(fs::exists(deb)) << packed.output;
  EXPECT_EQ(
      runShell("dpkg-deb -f " + shellQuoted(deb) + " Architecture", Milliseconds(5000)).output,
      "arm64\n");
  // dpkg-shlibdeps worked the dependencies out for arm64: SDL2 among them.
  const std::string depends =
      runShell("dpkg-deb -f " + shellQuoted(deb) + " Depends", Milliseconds(5000)).output;
  EXPECT_NE(depends.find("libsdl2-2.0-0"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;

  made_ = true;
  const CommandResult made = runShell(std::string(COMBINACIONES_ARM64_ROOT) + " make " +
                                          shellQuoted(root()) + " " + shellQuoted(deb),
                                      Milliseconds(1200000));
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(runShell("chroot " + shellQuoted(root()) +
                         " dpkg-query -W -f='${Status} ${Architecture}' " + "combinaciones",
                     Milliseconds(60000))
                .output,
            "install ok installed arm64");

  // The installed program, from inside the root, on this machine's X server.
  expectRunsToTheEnd({"chroot", root().string(), "/usr/bin/combinaciones"});
}

}  // namespace
}  // namespace e2e
