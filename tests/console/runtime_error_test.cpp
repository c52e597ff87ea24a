// The run-time error report read back: the code it names, as a host that is handed the
// report takes it.
#include "console/runtime_error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "shell/program.h"

namespace kvarbunya {
namespace {

TEST(RunTimeErrorCodeOf, TheCodeEveryReportNames) {
  for (const RunTimeError error : {RunTimeError{kErrorWriteFault, kUnitConsole, kOpWriteLine},
                                   RunTimeError{kErrorInvalidNumber, kUnitTypedNumber, kOpReadNumber},
                                   RunTimeError{kErrorOutOfMemory, kUnitProgram, kOpGoOn}}) {
    EXPECT_EQ(RunTimeErrorCodeOf(FormatRunTimeError(error)), error.code) << FormatRunTimeError(error);
  }
  struct Case {
    std::string_view text;
    std::optional<int> code;
  };
  const Case cases[] = {
      {"Runtime error 7 at 0001:0001.", 7},
      {"Runtime error 203: no memory left, not even for its report.", std::nullopt},
      {"Runtime error 1061 at 0002:0001.", std::nullopt},  // no code is that long
      {"Runtime error  106 at 0002:0001.", std::nullopt},
      {"Runtime error 106", std::nullopt},
      {"Runtime error ", std::nullopt},
      {"runtime error 106 at 0002:0001.", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTimeErrorCodeOf(c.text), c.code) << c.text;
}

}  // namespace
}  // namespace kvarbunya
