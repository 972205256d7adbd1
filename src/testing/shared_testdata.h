#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace sorvane::testing {

// A folder of the web standards' shared test data, which lives outside the repository
// (../shared/testdata beside it unless SORVANE_TESTDATA_DIR was set when configuring).
std::filesystem::path shared_testdata(std::string_view folder);

}  // namespace sorvane::testing

// A tree that stands alone (a release tarball, a packager's build) has no shared test data:
// the tests that read it are skipped there, not failed, and the rest still run.
#define SORVANE_SKIP_WITHOUT_SHARED_TESTDATA(folder)                                             \
  do {                                                                                          \
    const auto sorvane_testdata_folder = ::sorvane::testing::shared_testdata(folder);           \
    if (!std::filesystem::is_directory(sorvane_testdata_folder)) {                              \
      GTEST_SKIP() << "needs the shared test data, not found at " << sorvane_testdata_folder.string() \
                   << " (configure with -DSORVANE_TESTDATA_DIR=... to point at it)";            \
    }                                                                                           \
  } while (false)
