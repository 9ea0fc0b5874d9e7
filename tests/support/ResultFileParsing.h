#pragma once
// Reading the result files back in tests: text layouts (elements by layer and datatype, areas
// by the shoelace formula) and numbers of the JSON report.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace resultfiles {

struct Element {
  int layer = -1;
  int datatype = -1;
  std::vector<std::pair<long long, long long>> xy;  // closed: the first vertex repeated
};

struct LayoutFile {
  std::string units;       // the UNITS line
  double nmPerUnit = 0.0;  // from its second number
  std::vector<Element> elements;

  int count(int layer, int datatype) const {
    int n = 0;
    for (const Element& e : elements) n += e.layer == layer && e.datatype == datatype ? 1 : 0;
    return n;
  }
};

inline LayoutFile parseLayout(const std::string& path) {
  LayoutFile file;
  Element element;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("UNITS:", 0) == 0) {
      file.units = line;
      file.nmPerUnit = std::atof(line.substr(line.find(',') + 1).c_str()) / 1e-9;
    } else if (line == "BOUNDARY" || line == "BOX") {
      element = Element();
    } else if (line.rfind("LAYER:", 0) == 0) {
      element.layer = std::atoi(line.c_str() + 6);
    } else if (line.rfind("DATATYPE:", 0) == 0 || line.rfind("BOXTYPE:", 0) == 0) {
      element.datatype = std::atoi(line.c_str() + line.find(':') + 1);
    } else if (line.rfind("XY:", 0) == 0) {
      std::istringstream xy(line.substr(3));
      long long x, y;
      char colon, comma;
      while (xy >> x >> colon >> y) {
        element.xy.emplace_back(x, y);
        xy >> comma;
      }
      file.elements.push_back(element);
    }
  }
  return file;
}

// Shoelace formula over a closed vertex list, in square nanometres.
inline double areaNm2(const Element& e, double nmPerUnit) {
  long long twice = 0;
  for (size_t k = 0; k + 1 < e.xy.size(); ++k)
    twice += e.xy[k].first * e.xy[k + 1].second - e.xy[k + 1].first * e.xy[k].second;
  return std::llabs(twice) / 2.0 * nmPerUnit * nmPerUnit;
}

inline double area(const LayoutFile& file, int layer, int datatype) {
  double sum = 0.0;
  for (const Element& e : file.elements) sum += e.layer == layer && e.datatype == datatype ? areaNm2(e, file.nmPerUnit) : 0.0;
  return sum;
}

// The value after "key": in the JSON text from position `from` on; -1 when absent.
inline double reportNumber(const std::string& report, const std::string& key, size_t from = 0) {
  const size_t at = report.find("\"" + key + "\": ", from);
  return at == std::string::npos ? -1 : std::atof(report.c_str() + at + key.size() + 4);
}

inline std::string reportWord(const std::string& report, const std::string& key, size_t from = 0) {
  const size_t at = report.find("\"" + key + "\": ", from);
  if (at == std::string::npos) return "";
  const size_t begin = at + key.size() + 4;
  return report.substr(begin, report.find_first_of(",}", begin) - begin);
}

}  // namespace resultfiles
