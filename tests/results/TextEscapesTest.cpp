// Names and solver lines of any bytes keep the report valid JSON and the picture well-formed,
// valid UTF-8 XML.
#include <gtest/gtest.h>

#include <string>

#include "results/TextEscapes.h"

namespace {

// Each rejected byte becomes one kReplacement in the XML text and one kJsonReplacement in the JSON
// string. A cut two-byte tail therefore gives two of them, and a rejected four-byte sequence gives
// four.
const std::string kReplacement = "\xef\xbf\xbd";
const std::string kJsonReplacement = "\\ufffd";

// JSON escapes quotes, backslashes and control characters but leaves <, > and & alone. XML escapes
// <, > and & and drops control characters, even a line end.
TEST(TextEscapes, KeepUtf8AndReplaceEveryOtherByte) {
  const struct {
    const char* name;
    std::string text;
    std::string json;
    std::string xml;
  } cases[] = {
      {"plain", "run/a.ascii", "\"run/a.ascii\"", "run/a.ascii"},
      {"markup", "a<b>&\"c\"\\", "\"a<b>&\\\"c\\\"\\\\\"", "a&lt;b&gt;&amp;\"c\"\\"},
      {"control characters", std::string("a\x01\nb", 4), "\"a\\u0001\\u000ab\"", "ab"},
      {"well-formed UTF-8", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"",
       "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"latin-1 byte", "caf\xe9.ascii", "\"caf" + kJsonReplacement + ".ascii\"", "caf" + kReplacement + ".ascii"},
      {"cut sequence at the end", "a\xe2\x82", "\"a" + kJsonReplacement + kJsonReplacement + "\"", "a" + kReplacement + kReplacement},
      {"overlong form", "\xc0\xaf", "\"" + kJsonReplacement + kJsonReplacement + "\"", kReplacement + kReplacement},
      {"surrogate", "\xed\xa0\x80", "\"" + kJsonReplacement + kJsonReplacement + kJsonReplacement + "\"",
       kReplacement + kReplacement + kReplacement},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"" + kJsonReplacement + kJsonReplacement + kJsonReplacement + kJsonReplacement + "\"",
       kReplacement + kReplacement + kReplacement + kReplacement},
  };
  // Each text is checked in both forms, and the case name labels any failure.
  for (const auto& c : cases) {
    EXPECT_EQ(jsonString(c.text), c.json) << c.name;
    EXPECT_EQ(xmlText(c.text), c.xml) << c.name;
  }
}

}  // namespace
