#pragma once
// The result files a run can write, each asked for by its own command-line option. A writer
// only fills an open file: checking the path before the run, opening, and checking the file when
// it is closed are the same for all of them (results/ResultFiles.cpp).
#include <cstdio>
#include <string>
#include <vector>

class Kerfel_Orvane13;

struct ResultWriter {
  const char* option;  // "-outlib", "-report", "-svg", "-rdb"
  // Whether the file is to be written at all; a writer that declines says why (a warning).
  bool (*wanted)(const Kerfel_Orvane13& run);
  void (*write)(const Kerfel_Orvane13& run, FILE* out);
  // Run after the file is complete: lines for standard output, or null.
  void (*announce)(const Kerfel_Orvane13& run);
};

// Every result writer, in the order their files are written.
const std::vector<ResultWriter>& resultWriters();
bool isResultOption(const std::string& option);
