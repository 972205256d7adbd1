#include "proxy/api_response.h"

#include <nlohmann/json.hpp>

namespace sorvane::proxy {

std::string ApiResponse::to_json() const {
  nlohmann::ordered_json json;
  json["status"] = status;
  json["contentType"] = content_type;
  json["body"] = body;
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

ApiResponse plain_text(std::uint16_t status, std::string body) {
  return ApiResponse{status, kPlainText, std::move(body)};
}

}  // namespace sorvane::proxy
