// The program as a user installs it: the .deb that CPack builds from this build tree,
// unpacked into a scratch root (never into the system). Its name and control fields, the
// files it installs (program, desktop entry, icon, Spanish and English manual pages,
// copyright), the desktop entry and manual pages passing their validators, and the
// unpacked program starting under Xvfb, drawing its frame and running to the end of a
// listing.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/program_test.h"
#include "lister/lister.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The package is built once for all the tests of this file, into a scratch folder.
class InstallPackage : public ProgramTest {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/combinaciones-package-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    scratch_ = new fs::path(pattern);
    const CommandResult packed =
        packDeb(COMBINACIONES_CPACK, COMBINACIONES_CPACK_CONFIG, *scratch_ / "out");
    packOutput_ = new std::string(packed.output);
    if (packed.status != 0) return;
    for (const auto& entry : fs::directory_iterator(*scratch_ / "out"))
      if (entry.path().extension() == ".deb") package_ = new fs::path(entry.path());
    if (package_ == nullptr) return;
    const fs::path root = *scratch_ / "root";
    if (runShell("dpkg-deb -x " + shellQuoted(*package_) + " " + shellQuoted(root)).status == 0)
      root_ = new fs::path(root);
  }

  static void TearDownTestSuite() {
    if (scratch_ != nullptr) fs::remove_all(*scratch_);
    delete scratch_;
    delete package_;
    delete root_;
    delete packOutput_;
    scratch_ = package_ = root_ = nullptr;
    packOutput_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(package_, nullptr) << "cpack made no .deb:\n" << (packOutput_ ? *packOutput_ : "");
    ASSERT_NE(root_, nullptr) << "dpkg-deb could not unpack " << *package_;
  }

  static std::string field(const std::string& name) {
    return trimmed(runShell("dpkg-deb -f " + shellQuoted(*package_) + " " + name).output);
  }

  static inline fs::path* scratch_ = nullptr;
  static inline fs::path* package_ = nullptr;
  static inline fs::path* root_ = nullptr;
  static inline std::string* packOutput_ = nullptr;
};

TEST_F(InstallPackage, IsNamedAndDescribedForDebian) {
  const std::string arch = trimmed(runShell("dpkg --print-architecture").output);
  EXPECT_EQ(package_->filename().string(),
            std::string("combinaciones_") + COMBINACIONES_VERSION + "_" + arch + ".deb");
  EXPECT_EQ(field("Package"), "combinaciones");
  EXPECT_EQ(field("Version"), COMBINACIONES_VERSION);
  EXPECT_EQ(field("Architecture"), arch);
  EXPECT_EQ(field("Section"), "math");
  EXPECT_NE(field("Maintainer").find('@'), std::string::npos);
  // The window, full screen and sound come from SDL2; dpkg-shlibdeps names its package.
  EXPECT_NE(field("Depends").find("libsdl2-2.0-0"), std::string::npos) << field("Depends");
  // What SDL loads at run time to draw on Wayland, which dpkg-shlibdeps cannot see.
  EXPECT_EQ(field("Recommends"), "libegl1, libgles2, libgl1-mesa-dri");
  // The window's frame on GNOME and weston: libdecor's drawing plugin.
  EXPECT_NE(field("Depends").find("libdecor-0-plugin-1-cairo | libdecor-0-plugin-1"),
            std::string::npos)
      << field("Depends");
  const std::string description = field("Description");
  EXPECT_NE(description.find("every combination of six numbers"), std::string::npos) << description;
  EXPECT_NE(description.find("En español:"), std::string::npos) << description;
  EXPECT_NE(description.find("combinaciones de seis números"), std::string::npos) << description;
}

// Without dpkg-shlibdeps CPack would only warn and pack a .deb with no dependencies at
// all: packing must fail instead and say what to install. The program is hidden from
// cpack alone, in a mount namespace of its own.
TEST_F(InstallPackage, PackingWithoutDpkgShlibdepsFails) {
  const fs::path out = *scratch_ / "without-shlibdeps";
  const CommandResult packed = runShell(
      "unshare --mount sh -c 'mount --bind /dev/null \"$(command -v dpkg-shlibdeps)\" && exec " +
          std::string(COMBINACIONES_CPACK) + " --config " + COMBINACIONES_CPACK_CONFIG +
          " -G DEB -D CPACK_CMAKE_GENERATOR=Ninja -B " + out.string() + "'",
      Milliseconds(120000));
  // unshare needs root, and a root directory that is a mount point (in a chroot, one
  // bound onto itself).
  if (packed.output.rfind("unshare: ", 0) == 0)
    GTEST_SKIP() << "no mount namespace of its own for cpack here: " << packed.output;
  EXPECT_NE(packed.status, 0) << packed.output;
  EXPECT_NE(packed.output.find("dpkg-dev"), std::string::npos) << packed.output;
  bool packedAnyway = false;
  if (fs::exists(out))
    for (const auto& entry : fs::recursive_directory_iterator(out))
      packedAnyway |= entry.path().extension() == ".deb";
  EXPECT_FALSE(packedAnyway);
}

TEST_F(InstallPackage, InstallsProgramDesktopEntryAndManualPages) {
  const fs::path program = *root_ / "usr/bin/combinaciones";
  struct stat info = {};
  ASSERT_EQ(stat(program.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXOTH);
  for (const char* file :
       {"usr/share/applications/combinaciones.desktop", "usr/share/man/man1/combinaciones.1.gz",
        "usr/share/man/es/man1/combinaciones.1.gz", "usr/share/doc/combinaciones/copyright",
        "usr/share/doc/combinaciones/changelog.gz"})
    EXPECT_TRUE(fs::is_regular_file(*root_ / file)) << file;
  // Nothing else: no headers, libraries or test programs.
  const std::string listing = runShell("dpkg-deb -c " + shellQuoted(*package_)).output;
  EXPECT_EQ(listing.find("/include/"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("/lib/"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("test"), std::string::npos) << listing;
}

TEST_F(InstallPackage, DesktopEntryIsValidAndBilingual) {
  const fs::path entry = *root_ / "usr/share/applications/combinaciones.desktop";
  const CommandResult validated = runShell("desktop-file-validate " + shellQuoted(entry));
  EXPECT_EQ(validated.status, 0);
  EXPECT_EQ(validated.output, "");
  const std::string text = readFile(entry);
  for (const char* line :
       {"\nType=Application\n", "\nExec=combinaciones\n", "\nTerminal=false\n",
        "\nName=Combinaciones\n", "\nGenericName[en]=", "\nComment=Lista ", "\nComment[en]=Lists ",
        "\nCategories=Education;Math;\n", "\nIcon=combinaciones\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // The program's own name in every language, as the README and the Start menu name it;
  // only the description is translated.
  EXPECT_EQ(text.find("\nName["), std::string::npos) << text;
}

// The icon the desktop entry names, in the hicolor theme: a PNG of each size in the folder
// of that size, and the scalable picture.
TEST_F(InstallPackage, InstallsTheIconInEverySize) {
  const fs::path theme = *root_ / "usr/share/icons/hicolor";
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const std::string png = readFile(theme / folder / "apps/combinaciones.png");
    ASSERT_GE(png.size(), 24u) << folder;
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << folder;
    // The header chunk's width and height, big-endian, at bytes 16 and 20.
    const auto number = [&](std::size_t at) {
      return static_cast<unsigned char>(png[at]) << 24 |
             static_cast<unsigned char>(png[at + 1]) << 16 |
             static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(number(16), size) << folder;
    EXPECT_EQ(number(20), size) << folder;
  }
  EXPECT_NE(readFile(theme / "scalable/apps/combinaciones.svg").find("<svg "), std::string::npos);
}

TEST_F(InstallPackage, ManualPagesFormatWithoutWarnings) {
  const struct {
    const char* path;
    const char* heading;
    const char* statusHeading;
  } pages[] = {{"usr/share/man/man1/combinaciones.1.gz", "NAME", "EXIT STATUS"},
               {"usr/share/man/es/man1/combinaciones.1.gz", "NOMBRE", "ESTADO DE SALIDA"}};
  for (const auto& page : pages) {
    const std::string file = shellQuoted(*root_ / page.path);
    const CommandResult warnings = runShell(
        "MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 " + file + " >/dev/null");
    EXPECT_EQ(warnings.status, 0) << page.path;
    EXPECT_EQ(warnings.output, "") << page.path;
    // Into a pipe, man gives plain text.
    const std::string text = runShell("MANWIDTH=80 man -E UTF-8 -l " + file).output;
    EXPECT_NE(text.find(page.heading), std::string::npos) << text;
    EXPECT_NE(text.find(page.statusHeading), std::string::npos) << text;
    EXPECT_NE(text.find("combinaciones - "), std::string::npos) << text;
    EXPECT_NE(text.find("Alt+"), std::string::npos) << text;
  }
}

// The unpacked program, with the system's SDL2 that the package depends on, on a screen
// of its own: the frame shows, a listing for n = 7 runs, and any key ends it with 0.
TEST_F(InstallPackage, UnpackedProgramRuns) {
  expectRunsToTheEnd({(*root_ / "usr/bin/combinaciones").string()});
}

}  // namespace
}  // namespace e2e
