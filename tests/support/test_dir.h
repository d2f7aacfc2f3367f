// A fresh folder named after the GoogleTest case that is running, for the
// files of tests that run programs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace testing_support {

inline std::filesystem::path currentTestDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
        if (c == '/') c = '-';
    return scratchDir(name);
}

}  // namespace testing_support
