#include <optional>

#include "decoders.h"
#include "tables.h"
#include "utf8_output.h"

namespace sorvane::encoding {
namespace {

enum class State { ascii, roman, katakana, lead_byte, trail_byte, escape_start, escape };

constexpr int kEnd = -1;

}  // namespace

void decode_iso_2022_jp(std::string_view bytes, std::string& out) {
  State state = State::ascii;
  State output_state = State::ascii;
  unsigned lead = 0;
  bool output_flag = false;
  // Runs one step past the last byte so that every state sees the end of input.
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    const int byte = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : kEnd;
    switch (state) {
      case State::ascii:
      case State::roman:
      case State::katakana:
      case State::lead_byte:
        if (byte == 0x1B) {
          state = State::escape_start;
          break;
        }
        if (byte == kEnd) return;
        output_flag = false;
        if (state == State::lead_byte && byte >= 0x21 && byte <= 0x7E) {
          lead = static_cast<unsigned>(byte);
          state = State::trail_byte;
        } else if (state == State::katakana && byte >= 0x21 && byte <= 0x5F) {
          append_utf8(out, 0xFF61 - 0x21 + static_cast<char32_t>(byte));
        } else if (state == State::roman && byte == 0x5C) {
          append_utf8(out, 0x00A5);
        } else if (state == State::roman && byte == 0x7E) {
          append_utf8(out, 0x203E);
        } else if ((state == State::ascii || state == State::roman) && byte <= 0x7F && byte != 0x0E &&
                   byte != 0x0F) {
          out += static_cast<char>(byte);
        } else {
          append_utf8(out, kReplacement);
        }
        break;

      case State::trail_byte:
        state = State::lead_byte;
        if (byte == 0x1B) {
          state = State::escape_start;
          append_utf8(out, kReplacement);
        } else if (byte >= 0x21 && byte <= 0x7E) {
          const std::size_t pointer = (lead - 0x21) * 94 + static_cast<unsigned>(byte) - 0x21;
          const char32_t cp = pointer < k_jis0208.size() ? k_jis0208[pointer] : 0;
          append_utf8(out, cp != 0 ? cp : kReplacement);
        } else {
          append_utf8(out, kReplacement);
          if (byte == kEnd) --i;
        }
        break;

      case State::escape_start:
        if (byte == 0x24 || byte == 0x28) {
          lead = static_cast<unsigned>(byte);
          state = State::escape;
        } else {
          --i;
          output_flag = false;
          state = output_state;
          append_utf8(out, kReplacement);
        }
        break;

      case State::escape: {
        std::optional<State> next;
        if (lead == 0x28 && byte == 0x42) next = State::ascii;
        if (lead == 0x28 && byte == 0x4A) next = State::roman;
        if (lead == 0x28 && byte == 0x49) next = State::katakana;
        if (lead == 0x24 && (byte == 0x40 || byte == 0x42)) next = State::lead_byte;
        lead = 0;
        if (next) {
          state = output_state = *next;
          // Two escapes in a row with nothing between them are reported once.
          if (output_flag) append_utf8(out, kReplacement);
          output_flag = true;
        } else {
          i -= 2;  // the byte after ESC and this one are read again in the current mode
          output_flag = false;
          state = output_state;
          append_utf8(out, kReplacement);
        }
        break;
      }
    }
  }
}

}  // namespace sorvane::encoding
