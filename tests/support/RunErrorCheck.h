#pragma once
// Checks that a call ends the run with a RunError of the given exit status whose line matches
// a regular expression.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "run/RunError.h"

template <class Call>
::testing::AssertionResult endsRunWith(Call call, int exitStatus, const std::string& pattern) {
  try {
    call();
  } catch (const RunError& error) {
    if (error.exitStatus() != exitStatus)
      return ::testing::AssertionFailure() << "exit status " << error.exitStatus() << ": " << error.what();
    if (!std::regex_search(error.what(), std::regex(pattern)))
      return ::testing::AssertionFailure() << "the line \"" << error.what() << "\" does not match " << pattern;
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the run went on";
}
