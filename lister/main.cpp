// combinaciones: lists every combination of six numbers from 1 to n on a text screen.
#include <cstdio>
#include <string_view>

#include "lister/lister.h"
#include "screen/display.h"
#include "screen/platform/sdl_platform.h"

namespace {

constexpr const char* Usage =
    "Uso: combinaciones [opción]\n"
    "Usage: combinaciones [option]\n"
    "\n"
    "Lista todas las combinaciones de seis números de 1 a n en una pantalla de texto.\n"
    "Lists every combination of six numbers from 1 to n on a text screen.\n"
    "\n"
    "  -h, --help      muestra esta ayuda / shows this help\n"
    "  -V, --version   muestra la versión / shows the version\n"
    "\n"
    "Sin opciones abre la pantalla y pregunta n; el manual: man combinaciones.\n"
    "Without options it opens the screen and asks for n; the manual: man combinaciones.\n";

constexpr const char* Version =
    "combinaciones " COMBINACIONES_VERSION
    "\n"
    "Licencia / Licence: GNU GPL, versión 2 o posterior / version 2 or later\n";

// Exit status of a command line the program does not understand, as most tools give.
constexpr int UsageError = 2;

// Answers the options, which need no display: the status to end with.
int answerOptions(int argc, char** argv) {
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "-h" || option == "--help") {
      help = true;
    } else if (option != "-V" && option != "--version") {
      std::fprintf(stderr,
                   "combinaciones: opción desconocida / unknown option: %s\n"
                   "Pruebe / Try: combinaciones --help\n",
                   argv[i]);
      return UsageError;
    }
  }
  std::fputs(help ? Usage : Version, stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return answerOptions(argc, argv);
  screen::usePlatform(screen::makeSdlPlatform);
  screen::endProgram(lister::runLister());
}
