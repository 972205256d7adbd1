#include "pagereader/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace sorvane::pagereader {
namespace {

// Code point at `offset` and the offset just past it; ill-formed bytes count as one non-space unit.
UChar32 next_code_point(std::string_view text, std::size_t& offset) {
  int32_t index = static_cast<int32_t>(offset);
  UChar32 c;
  U8_NEXT(text.data(), index, static_cast<int32_t>(text.size()), c);
  offset = static_cast<std::size_t>(index);
  return c;
}

UChar32 previous_code_point(std::string_view text, std::size_t& offset) {
  int32_t index = static_cast<int32_t>(offset);
  UChar32 c;
  U8_PREV(text.data(), 0, index, c);
  offset = static_cast<std::size_t>(index);
  return c;
}

bool is_white_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

}  // namespace

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_code_point(utf8, next))) break;
    begin = next;
  }
  std::size_t end = utf8.size();
  while (end > begin) {
    std::size_t previous = end;
    if (!is_white_space(previous_code_point(utf8, previous))) break;
    end = previous;
  }
  return utf8.substr(begin, end - begin);
}

std::string lower_case(std::string_view utf8) {
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::string lowered;
  text.toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  return lowered;
}

std::string_view first_scalar_values(std::string_view utf8, std::size_t count) {
  std::size_t offset = 0;
  for (std::size_t taken = 0; taken < count && offset < utf8.size(); ++taken) next_code_point(utf8, offset);
  return utf8.substr(0, offset);
}

}  // namespace sorvane::pagereader
