#include <cstdlib>

#include "Kerfel_Orvane13.h"

int main(int argc, char** argv) {
  // The run object lives as long as the process; its state is never torn down piecemeal.
  Kerfel_Orvane13* kerfel = new Kerfel_Orvane13();
  kerfel->printWelcome();
  if (!kerfel->parseParameters(argc, argv)) {
    kerfel->printUsage();
    std::exit(kerfel->m_bHelpAsked ? 0 : 1);
  }
  kerfel->checkOutputPaths();
  kerfel->readAll();
  kerfel->solve();
  return 0;
}
