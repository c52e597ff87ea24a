// Story lines the build must refuse. Each case is compiled on its own by CTest, and the
// compiler's message must name the fault.
#include "console/story_text.h"

using namespace kvarbunya;

#if defined(KV_EMPTY)
constexpr std::string_view kLine = ""_line;
#elif defined(KV_TOO_LONG)
constexpr std::string_view kLine =
    "ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ"_line;
#elif defined(KV_CONTROL_CHARACTER)
constexpr std::string_view kLine = "Вася\tупал"_line;
#elif defined(KV_NOT_IN_CP1251)
constexpr std::string_view kLine = "Вася ест ☃"_line;
#elif defined(KV_LONGEST_ALLOWED)
constexpr std::string_view kLine =
    "ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ"_line;
static_assert(kLine.size() == 103);
static_assert(kLine.front() == '\xDF');
#endif
