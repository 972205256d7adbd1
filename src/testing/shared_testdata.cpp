#include "shared_testdata.h"

namespace sorvane::testing {

std::filesystem::path shared_testdata(std::string_view folder) {
  return std::filesystem::path(SORVANE_TESTDATA_DIR) / folder;
}

}  // namespace sorvane::testing
