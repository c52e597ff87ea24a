// Russian text in Latin letters, for what shows only ASCII: GNU screen keeps a window's
// name as bytes it cannot show beyond Latin-1, so inside screen the titles go in this
// form («Кварбуня. Версия 1.5» as "Kvarbunya. Versiya 1.5"). Pure.
#pragma once

#include <string>
#include <string_view>

namespace kvarbunya {

// `cp1251` in printable ASCII: the Russian letters transliterated (ж zh, х kh, ц ts,
// ч ch, ш sh, щ shch, ю yu, я ya, ё yo, й and ы y; ъ and ь left out; a capital whose
// Latin form has several letters is all capitals within a word in capitals), the
// quotation marks, dashes, the ellipsis, № and the no-break space as their nearest ASCII;
// control characters left out, anything else '?'.
std::string LatinText(std::string_view cp1251);

}  // namespace kvarbunya
