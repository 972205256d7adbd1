#include "sha384.h"

#include <stdexcept>

#include <openssl/evp.h>

namespace sorvane::sql {

Sha384Digest sha384(std::string_view bytes) {
  Sha384Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha384(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("SHA-384 is not available");
  }
  return digest;
}

}  // namespace sorvane::sql
