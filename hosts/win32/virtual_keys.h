// The virtual keys Windows reports with a key press, as the values of their VK_ names
// in <windows.h>: the console's keys and the window's both name them from here.
#pragma once

#include <cstdint>

namespace kvarbunya::virtual_keys {

inline constexpr std::uint16_t kVkCancel = 0x03;  // Ctrl+Break
inline constexpr std::uint16_t kVkBack = 0x08;
inline constexpr std::uint16_t kVkTab = 0x09;
inline constexpr std::uint16_t kVkReturn = 0x0D;
inline constexpr std::uint16_t kVkMenu = 0x12;  // Alt
inline constexpr std::uint16_t kVkPause = 0x13;
inline constexpr std::uint16_t kVkEscape = 0x1B;
inline constexpr std::uint16_t kVkPrior = 0x21;  // Page Up
inline constexpr std::uint16_t kVkNext = 0x22;   // Page Down
inline constexpr std::uint16_t kVkEnd = 0x23;
inline constexpr std::uint16_t kVkHome = 0x24;
inline constexpr std::uint16_t kVkLeft = 0x25;
inline constexpr std::uint16_t kVkUp = 0x26;
inline constexpr std::uint16_t kVkRight = 0x27;
inline constexpr std::uint16_t kVkDown = 0x28;
inline constexpr std::uint16_t kVkInsert = 0x2D;
inline constexpr std::uint16_t kVkNumpad0 = 0x60;
inline constexpr std::uint16_t kVkAdd = 0x6B;       // the keypad's plus
inline constexpr std::uint16_t kVkSubtract = 0x6D;  // the keypad's minus
inline constexpr std::uint16_t kVkF4 = 0x73;
inline constexpr std::uint16_t kVkF10 = 0x79;
inline constexpr std::uint16_t kVkF11 = 0x7A;
inline constexpr std::uint16_t kVkOemPlus = 0xBB;   // "=" and "+", beside Backspace
inline constexpr std::uint16_t kVkOemMinus = 0xBD;  // "-" and "_"

}  // namespace kvarbunya::virtual_keys
