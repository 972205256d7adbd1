#include <unicode/uidna.h>

#include <memory>

#include "host.h"

namespace sorvane::url {
namespace {

// The URL Standard asks for CheckHyphens and VerifyDnsLength to be off; ICU always reports
// those conditions, so they are ignored here rather than treated as failures.
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

const UIDNA* idna_processor() {
  static const std::unique_ptr<UIDNA, IdnaCloser> processor = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? idna : nullptr);
  }();
  return processor.get();
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (is_ascii(domain)) {
    // An ASCII domain is only lower-cased: its "xn--" labels are kept as written, not checked as
    // Punycode, which is what the shared URL test data expects.
    result.assign(domain);
    for (char& c : result) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
  } else {
    const UIDNA* idna = idna_processor();
    if (idna == nullptr) return std::nullopt;
    result.resize(domain.size() * 4 + 64);
    while (true) {
      UErrorCode status = U_ZERO_ERROR;
      UIDNAInfo info = UIDNA_INFO_INITIALIZER;
      const int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                                    result.data(), static_cast<int32_t>(result.size()), &info, &status);
      if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(static_cast<std::size_t>(length));
        continue;
      }
      if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
      result.resize(static_cast<std::size_t>(length));
      break;
    }
  }
  if (result.empty()) return std::nullopt;
  return result;
}

}  // namespace sorvane::url
