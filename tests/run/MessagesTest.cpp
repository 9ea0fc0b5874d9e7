// Every text the program prints is listed in the README, and the README lists no other.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "e2e/RunKerfel.h"

namespace {

// The string literals of src/run/messages.h, unescaped, without their final line end.
std::set<std::string> catalogue() {
  const std::string source = readFile(std::string(KERFEL_SOURCE_DIR) + "/src/run/messages.h");
  const std::regex constant(R"re(constexpr const char\* \w+ =\s*((?:"(?:[^"\\]|\\.)*"\s*)+);)re");
  const std::regex piece(R"re("((?:[^"\\]|\\.)*)")re");
  std::set<std::string> texts;
  for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end; ++it) {
    std::string text;
    const std::string literals = (*it)[1];
    for (std::sregex_iterator p(literals.begin(), literals.end(), piece); p != end; ++p) text += (*p)[1];
    text = std::regex_replace(text, std::regex(R"(\\")"), "\"");
    text = std::regex_replace(text, std::regex(R"(\\n$)"), "");
    texts.insert(text);
  }
  return texts;
}

// The entries of the README's Messages list: "- `text` — meaning".
std::set<std::string> readmeMessages() {
  const std::string readme = readFile(std::string(KERFEL_SOURCE_DIR) + "/README.md");
  const size_t start = readme.find("## Messages");
  const size_t end = readme.find("\n## ", start + 1);
  const std::string section = readme.substr(start, end - start);
  std::set<std::string> texts;
  const std::regex row(R"(\n- `(.*)` — )");
  for (std::sregex_iterator it(section.begin(), section.end(), row), stop; it != stop; ++it) texts.insert((*it)[1]);
  return texts;
}

TEST(Messages, ReadmeListsExactlyTheCatalogue) {
  const std::set<std::string> code = catalogue();
  const std::set<std::string> readme = readmeMessages();
  ASSERT_GT(code.size(), 20u);
  for (const std::string& text : code) EXPECT_TRUE(readme.count(text)) << "not in the README: " << text;
  for (const std::string& text : readme) EXPECT_TRUE(code.count(text)) << "not in src/run/messages.h: " << text;
}

}  // namespace
