#include "hosts/terminal/layout.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <string>

#include "console/console_window.h"

namespace kvarbunya {

namespace {

constexpr int kBufferRows = ConsoleWindow::kRows;
constexpr int kBufferColumns = ConsoleWindow::kColumns;
// The smallest terminal that still gets a frame: the title row, the bottom row, and a
// close box with the corners and a little of the title between them.
constexpr int kFramedMinRows = 4;
constexpr int kFramedMinColumns = 12;
constexpr int kCloseBoxWidth = 3;  // "[×]"

}  // namespace

FrameLayout LayOutFrame(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  FrameLayout layout;
  if (rows < kFramedMinRows || columns < kFramedMinColumns) {
    layout.view_rows = layout.height = std::min(rows, kBufferRows);
    layout.view_columns = layout.width = std::min(columns, kBufferColumns);
    layout.narrow = layout.view_columns < kBufferColumns;
    return layout;
  }
  layout.framed = true;
  const int inner_rows = rows - 2;
  const int inner_columns = columns - 2;
  // A buffer too wide for the terminal shows its text flowed, with no sideways
  // scrolling; flowed rows may outnumber the view's however tall it is.
  layout.narrow = inner_columns < kBufferColumns + (inner_rows < kBufferRows ? 1 : 0);
  const bool vertical = layout.narrow || inner_rows < kBufferRows;
  layout.view_rows = std::min(kBufferRows, inner_rows);
  layout.view_columns = std::min(kBufferColumns, inner_columns - (vertical ? 1 : 0));
  layout.height = layout.view_rows + 2;
  layout.width = layout.view_columns + 2 + (vertical ? 1 : 0);
  layout.top = (rows - layout.height) / 2;
  layout.left = (columns - layout.width) / 2;
  layout.view_row = layout.top + 1;
  layout.view_column = layout.left + 1;
  layout.close_column = layout.Right() - kCloseBoxWidth;
  if (vertical) {
    layout.vertical = {true, layout.view_row, layout.view_column + layout.view_columns, layout.view_rows,
                       layout.view_rows >= 3};
  }
  return layout;
}

FrameLabels LabelFrame(const FrameLayout& layout, const std::wstring& title, CloseKeys keys) {
  FrameLabels labels;
  if (!layout.framed) return labels;
  // The title keeps a line after the left corner and before the close box.
  const int first = layout.left + 2;
  const int last = layout.close_column - 2;
  const int room = last - first + 1;
  if (room >= 3 && !title.empty()) {
    const std::size_t fits = std::size_t(room - 2);
    std::wstring text = title.size() <= fits ? title : title.substr(0, fits - 1) + L"…";
    text = L" " + text + L" ";
    const int width = int(text.size());
    const int column = std::clamp(layout.left + (layout.width - width) / 2, first, last - width + 1);
    labels.title = FrameLabel{column, text};
  }
  // The bottom row keeps a line after the left corner and before the right one.
  const int bottom_room = layout.width - 4;
  const std::initializer_list<const wchar_t*> playing = {L" F10, F12 — закрыть ", L" F10, F12 ", L" F10 "};
  const std::initializer_list<const wchar_t*> finished = {L" Esc, q, F10 — закрыть ", L" Esc — закрыть ",
                                                          L" Esc "};
  for (const wchar_t* hint : keys == CloseKeys::kFinished ? finished : playing) {
    if (int(std::wcslen(hint)) <= bottom_room) {
      labels.hint = FrameLabel{layout.left + 2, hint};
      break;
    }
  }
  if (layout.narrow && labels.hint) {
    const std::wstring notices[] = {
        L" Строки перенесены по ширине окна ",
        L" Строки перенесены ",
        L" Перенос ",
    };
    const int hint_end = labels.hint->column + int(labels.hint->text.size());
    for (const std::wstring& notice : notices) {
      const int column = layout.Right() - 1 - int(notice.size());
      if (column > hint_end) {  // a line between the two
        labels.notice = FrameLabel{column, notice};
        break;
      }
    }
  }
  return labels;
}

std::vector<HostEvent> MouseEvents(const FrameLayout& layout, const ViewPosition& view,
                                   const MouseAction& action) {
  switch (action.kind) {
    case MouseAction::Kind::kWheelUp:
      return WheelEvents(action.shift ? BarAxis::kColumns : BarAxis::kRows, -1);
    case MouseAction::Kind::kWheelDown:
      return WheelEvents(action.shift ? BarAxis::kColumns : BarAxis::kRows, 1);
    case MouseAction::Kind::kPress: break;
  }
  if (layout.framed && action.row == layout.top && action.column >= layout.close_column &&
      action.column < layout.close_column + kCloseBoxWidth) {
    return {HostEvent::Close()};
  }
  const ScrollBar& vertical = layout.vertical;
  if (vertical.shown && action.column == vertical.column && action.row >= vertical.row &&
      action.row < vertical.row + vertical.length) {
    const BarPart part =
        PartOfBar(vertical.Shape(), action.row - vertical.row, view.total_rows, layout.view_rows, view.top);
    return BarPressEvents(BarAxis::kRows, part, layout.view_rows);
  }
  return {};
}

std::vector<HostEvent> ChoiceEvents(const FrameLayout& layout, const Frame& frame,
                                    const MouseAction& action) {
  if (action.kind != MouseAction::Kind::kPress || action.shift || frame.state != FrameState::kWaiting)
    return {};
  const int row = action.row - layout.view_row;
  const int column = action.column - layout.view_column;
  if (row < 0 || row >= layout.view_rows || column < 0 || column >= layout.view_columns) return {};
  const Choice* choice = frame.ChoiceAt(frame.top + row);
  if (choice == nullptr) return {};
  std::vector<HostEvent> events;
  for (const char key : choice->keys) events.push_back(HostEvent::Key(static_cast<unsigned char>(key)));
  return events;
}

ErrorBoxLayout LayOutErrorBox(int rows, int columns, const std::wstring& message) {
  constexpr int kButtonWidth = 6;  // "[ OK ]"
  constexpr int kMinWidth = 24;
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  // The stop sign and two blanks before the text, where the text keeps this much room.
  constexpr int kIconRoom = ErrorBoxLayout::kIconWidth + 2;
  constexpr int kLeastTextBesideIcon = 16;
  ErrorBoxLayout box;
  // A border and two blanks on either side of the text (and the sign).
  bool icon = columns - 6 - kIconRoom >= kLeastTextBesideIcon;
  const int room = columns - 6 - (icon ? kIconRoom : 0);
  const int text_width = std::max(1, std::min(int(message.size()), room));
  std::wstring rest = message;
  while (!rest.empty()) {
    std::size_t cut = rest.size();
    if (int(cut) > text_width) {
      const std::size_t space = rest.rfind(L' ', std::size_t(text_width));
      cut = space != std::wstring::npos && space > 0 ? space : std::size_t(text_width);
    }
    box.lines.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
    if (!rest.empty() && rest.front() == L' ') rest.erase(0, 1);
  }
  // The border, a blank row, the text, a blank row, the button, the border.
  const int most_lines = std::max(1, rows - 5);
  if (int(box.lines.size()) > most_lines) box.lines.resize(std::size_t(most_lines));
  box.height = std::min(rows, int(box.lines.size()) + 5);
  // The sign only where the box is whole, its rows around the message there.
  icon = icon && box.height == int(box.lines.size()) + 5;
  // As wide as the longest row of the message makes it.
  int longest = 0;
  for (const std::wstring& line : box.lines) longest = std::max(longest, int(line.size()));
  box.width = std::min(columns, std::max(kMinWidth, longest + 6 + (icon ? kIconRoom : 0)));
  box.top = (rows - box.height) / 2;
  box.left = (columns - box.width) / 2;
  if (icon) {
    // The sign and the message in the middle of the box.
    box.icon_column = box.left + (box.width - kIconRoom - longest) / 2;
    box.icon_row = box.top + 2 + (int(box.lines.size()) - 1) / 2;
    box.text_column = box.icon_column + kIconRoom;
  }
  box.button_width = std::min(kButtonWidth, box.width);
  box.button_row = std::max(box.top, box.top + box.height - 2);
  box.button_column = box.left + (box.width - box.button_width) / 2;
  return box;
}

}  // namespace kvarbunya
