// A terminfo string as the bytes to send, its padding done as tputs does it. Here
// rather than beside its callers: <term.h> names a macro after every capability
// (`lines`, `columns`, ...), so it is included in one file of its own.
#pragma once

#include <string>

namespace kvarbunya {

// Appends `sequence` (as tigetstr or tiparm give it) to `out`.
void AppendTerminfo(std::string& out, const char* sequence);

}  // namespace kvarbunya
