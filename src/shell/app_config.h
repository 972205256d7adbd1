#pragma once

namespace sorvane::shell {

// Built into the executable; the host reads no settings of its own.
inline constexpr const char* kIdentifier = "jp.sorvane.desktop.meridane-quorvel";
inline constexpr const char* kProductName = "文献庫 Sorvane";
inline constexpr const char* kVersion = "0.2.0";
inline constexpr const char* kDescription = "Linux向け文献書誌情報整理アプリ";
inline constexpr const char* kPrivateScheme = "sorvane";
inline constexpr const char* kPrivateOrigin = "sorvane://localhost";
inline constexpr const char* kStartPage = "sorvane://localhost/index.html";
inline constexpr const char* kStartupFailure = "Sorvaneの起動に失敗しました";
inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 820;
inline constexpr int kMinimumWidth = 1040;
inline constexpr int kMinimumHeight = 680;
inline constexpr int kExitStartupFailure = 101;

}  // namespace sorvane::shell
