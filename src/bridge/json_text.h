#pragma once

#include <nlohmann/json.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace sorvane::bridge {

// The compact JSON text of a value, exactly as nlohmann's dump writes it with invalid UTF-8
// replaced. Texts that are valid UTF-8 are copied in runs between the characters that need an
// escape, so an answer holding a stored library of many megabytes is written in one quick pass.
std::string json_text(const nlohmann::json& value);

// Strings of at least this many bytes travel after an answer's JSON text rather than inside it.
inline constexpr std::size_t kAnswerLongString = 1 << 18;

// An answer for the page. Where the value holds strings of at least `kAnswerLongString` bytes of
// valid UTF-8 without NUL (a large library's stored document), it is
//   "~" marker " " length... "\n" outline "\n" string...
// The outline is the value's JSON text with each such string k replaced by the string
// marker ":" k, and the lengths are the strings' own in UTF-16 code units, in order: the page
// takes them as they are instead of parsing an escaped copy of megabytes. Any other value is its
// JSON text, as `json_text` writes it; JSON text never begins with "~". `marker` is random for
// each answer, so no string of the value can pass for a replaced one.
std::string answer_text(const nlohmann::json& value, std::string_view marker);

// The same with a fresh random marker.
std::string answer_text(const nlohmann::json& value);

}  // namespace sorvane::bridge
