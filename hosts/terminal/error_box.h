// The terminal console's run-time error report: a modal box over the window with the
// message and an OK button. Enter, Escape, Space or a click on the button dismiss it;
// so do the break key and the window going away.
#pragma once

#include <string>
#include <string_view>

#include "console/host.h"
#include "hosts/terminal/layout.h"

namespace kvarbunya {

class TerminalErrorBox {
 public:
  // `message` is UTF-8; control characters are left out.
  TerminalErrorBox(std::string_view message, int rows, int columns);

  // The terminal changed its size.
  void LayOut(int rows, int columns) { layout_ = LayOutErrorBox(rows, columns, text_); }
  const ErrorBoxLayout& Layout() const { return layout_; }

  // Whether the event dismisses the box.
  static bool Dismisses(const HostEvent& event);

 private:
  std::wstring text_;
  ErrorBoxLayout layout_;
};

}  // namespace kvarbunya
