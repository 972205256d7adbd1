#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

#include "decoders.h"
#include "utf8_output.h"

namespace sorvane::encoding {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// ICU's own substitute can be U+001A for some single-byte tables; the Encoding Standard wants U+FFFD.
void substitute_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
                            UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;
  static const UChar replacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

}  // namespace

void decode_with_icu(std::string_view bytes, const char* converter_name, std::string& out) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(converter_name, &status));
  if (U_FAILURE(status)) {
    append_utf8(out, kReplacement);
    return;
  }
  ucnv_setToUCallBack(converter.get(), substitute_replacement, nullptr, nullptr, nullptr, &status);
  std::vector<UChar> utf16(bytes.size() * 2 + 16);
  status = U_ZERO_ERROR;
  int32_t length = ucnv_toUChars(converter.get(), utf16.data(), static_cast<int32_t>(utf16.size()), bytes.data(),
                                 static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    utf16.resize(static_cast<std::size_t>(length) + 1);
    ucnv_resetToUnicode(converter.get());
    status = U_ZERO_ERROR;
    length = ucnv_toUChars(converter.get(), utf16.data(), static_cast<int32_t>(utf16.size()), bytes.data(),
                           static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    append_utf8(out, kReplacement);
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(length) * 3);
  int32_t written = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data() + start, static_cast<int32_t>(out.size() - start), &written, utf16.data(), length,
                     0xFFFD, nullptr, &status);
  out.resize(start + static_cast<std::size_t>(written));
}

}  // namespace sorvane::encoding
