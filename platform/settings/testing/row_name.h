// A table row's test name from its `what` text: every character that is not a
// letter or digit becomes '_'.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row>& p) {
  std::string name = p.param.what;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}
