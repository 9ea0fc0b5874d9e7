#pragma once
// Text a writer prints into a FILE*, captured as a string, for sending it to another rank.
#include <cstdio>
#include <functional>
#include <string>

std::string printedText(const std::function<void(FILE*)>& write);
