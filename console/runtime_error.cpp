/*
 * Formats the error report into a caller's buffer; the string overload supplies a local one.
 */
#include "console/runtime_error.h"

#include <cstdio>

namespace kvarbunya {

void FormatRunTimeError(const RunTimeError& error, RunTimeErrorText& text) {
  // Taken by reference, the array keeps its full size for sizeof.
  std::snprintf(text, sizeof text, "Runtime error %d at %04X:%04X.", error.code, unsigned{error.unit},
                unsigned{error.operation});
}

std::string FormatRunTimeError(const RunTimeError& error) {
  RunTimeErrorText text;
  FormatRunTimeError(error, text);
  return text;
}

}  // namespace kvarbunya
