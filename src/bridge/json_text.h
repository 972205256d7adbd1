#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace sorvane::bridge {

// The compact JSON text of a value, exactly as nlohmann's dump writes it with invalid UTF-8
// replaced. Texts that are valid UTF-8 are copied in runs between the characters that need an
// escape, so an answer holding a stored library of many megabytes is written in one quick pass.
std::string json_text(const nlohmann::json& value);

}  // namespace sorvane::bridge
