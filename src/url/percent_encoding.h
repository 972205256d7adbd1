#pragma once

#include <string>
#include <string_view>

namespace sorvane::url {

// The percent-encode sets of the URL Standard, each a superset of the one before it
// (except that the fragment and query sets branch off the C0 control set).
enum class EncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
  form_urlencoded,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `bytes`, percent-encoding every byte in `set` and every non-ASCII byte.
void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set);
void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set);

int hex_digit_value(unsigned char c);  // -1 when not a hexadecimal digit

}  // namespace sorvane::url
