#pragma once
// Text from outside (a file name, a solver's header line) put into the result files. Both
// forms stay well-formed whatever bytes the text holds: bytes that are not UTF-8 become U+FFFD.
#include <string>

// A JSON string literal, quotes included.
std::string jsonString(const std::string& s);
// Character data of an XML element: markup characters escaped, control characters dropped.
std::string xmlText(const std::string& s);
