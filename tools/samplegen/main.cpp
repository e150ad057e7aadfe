// Writes the sample material tree into the folder given as the only argument.

#include <exception>
#include <iostream>

#include "tools/samplegen/SampleWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <output folder>\n";
    return 2;
  }
  try {
    samplegen::SampleWriter(argv[1]).writeAll();
  } catch (const std::exception& e) {
    std::cerr << "samplegen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
