// The console window: a 117 x 40 screen buffer of CP1251 cells with a cursor, the
// view onto it, the window's title, the type-ahead queue, the typed line and the
// finished state. It knows nothing of terminals: a ConsoleHost shows it and feeds it
// events.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/frame.h"
#include "console/host.h"
#include "console/presenter.h"
#include "console/runtime_error.h"
#include "console/story_text.h"

namespace kvarbunya {

// Thrown out of the window's operations when the window is closed during play.
struct WindowClosed {};
// Thrown out of the window's operations when the break key is pressed during play.
struct BreakPressed {};

// Allocates the screen buffer; returns nullptr when there is no memory. A seam for tests.
using BufferAllocator = std::unique_ptr<char[]> (*)(std::size_t size);
std::unique_ptr<char[]> AllocateBuffer(std::size_t size);

class ConsoleWindow {
 public:
  static constexpr int kColumns = 117;
  static constexpr int kRows = 40;
  static constexpr std::size_t kTypeAheadLimit = 64;
  static constexpr std::size_t kTypedLineLimit = 126;

  // Binds `host` to this window for the window's life: one host shows one window.
  explicit ConsoleWindow(ConsoleHost& host, BufferAllocator allocate = AllocateBuffer);
  ~ConsoleWindow();
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  // Prints the text at the cursor and ends the line. The end of a line on the last row
  // moves every row up. The view then scrolls by the least amount that shows the cursor.
  void WriteLine(const StoryLine& line);
  void WriteLine(std::string_view text) { WriteLine(StoryLine(text)); }
  // Returns the next key, from the type-ahead queue or, when it is empty, by waiting.
  // `hint` says what the key is for; it changes nothing of what is read.
  unsigned char WaitForKey(WaitHint hint = WaitHint::kPause, Asked asked = Asked::kFirstTime);
  // Reads a typed line up to Enter, echoing it at the cursor; Enter moves to a new line.
  std::string ReadTypedLine(WaitHint hint = WaitHint::kNumber, Asked asked = Asked::kFirstTime);
  // The game is over: the title changes, keys are thrown away, the text can still be
  // scrolled. Returns when the window is closed.
  void RunFinishedState();
  // The run-time error: the host shows its report over the window; returns once it is
  // dismissed. The finished state is not entered.
  void ReportError(const RunTimeError& error);

  // What hosts show.
  unsigned char Cell(int row, int column) const;
  std::string RowText(int row) const { return std::string(RowView(row)); }  // CP1251, trailing blanks removed
  // The same, in the buffer itself: valid until the window next changes.
  std::string_view RowView(int row) const;
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  std::string_view Title() const { return title_; }  // CP1251
  bool Waiting() const { return waiting_; }          // a caret shows at the cursor
  bool Finished() const { return finished_; }
  int ViewTop() const { return view_top_; }
  int ViewLeft() const { return view_left_; }
  int ViewRows() const { return view_rows_; }
  int ViewColumns() const { return view_columns_; }
  std::size_t QueuedKeys() const { return queued_; }
  // How many times every row has moved up one since the window opened: a host that
  // remembers it can scroll what it shows by the difference instead of drawing afresh.
  std::uint64_t ScrolledRows() const { return scrolled_rows_; }
  // The code the program ends with if it ends now: 255 during play (the window closed),
  // 0 or 255 once the game is over (255 after the break key), the error's code.
  int ExitCode() const;
  std::optional<RunTimeError> Error() const { return error_; }

  // Presentation data beside the buffer, which keeps its rows as they are. Whether a
  // wait fell just before row `row` began: the text above it is another passage.
  bool OpensPassage(int row) const;
  // Whether a typed line was echoed in row `row`.
  bool Echoed(int row) const;
  // What the last wait was for, and the buffer line (counted as FrameRow::line) from
  // which its prompt was printed: since the wait before, or since the first time a
  // prompt asked again was asked.
  WaitHint Hint() const { return hint_; }
  // What a typed line holds so far, while one is read (CP1251); empty otherwise.
  std::string_view TypedSoFar() const { return typed_; }
  std::uint64_t PromptStart() const { return prompt_start_; }

 private:
  void OpenIfNeeded();
  void Open();
  // The cells of a row as shown, 0 at the top.
  std::size_t RowStart(int row) const;
  char* Row(int row);
  const char* Row(int row) const;
  void PutChar(unsigned char c);
  void NewLine();
  void EraseBack();
  void ScrollViewToCursor();
  void ScrollView(ScrollCommand command);
  void Resize(int rows, int columns);
  // Handles an event that is not a key; returns true if it was one.
  bool HandleWindowEvent(const HostEvent& event);
  void TakePendingEvents();
  void Enqueue(unsigned char key);
  unsigned char Dequeue();
  HostEvent NextEvent(WaitKind kind);
  void StartWait(WaitHint hint, Asked asked);
  void Present(FrameState state);

  ConsoleHost& host_;
  BufferAllocator allocate_;
  // kRows * kColumns, row by row, as a ring: the row shown at the top is stored at
  // first_row_, so scrolling moves no text.
  std::unique_ptr<char[]> cells_;
  int first_row_ = 0;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  int view_top_ = 0;
  int view_left_ = 0;
  int view_rows_ = kRows;
  int view_columns_ = kColumns;
  std::string title_;
  bool waiting_ = false;
  bool finished_ = false;
  // The type-ahead queue: a ring of kTypeAheadLimit keys, oldest at queue_head_.
  std::array<unsigned char, kTypeAheadLimit> queue_ = {};
  std::size_t queue_head_ = 0;
  std::size_t queued_ = 0;
  std::uint64_t scrolled_rows_ = 0;
  // Each stored row's presentation marks (kOpensPassage, kEchoed), beside `cells_`.
  std::array<std::uint8_t, kRows> marks_ = {};
  WaitHint hint_ = WaitHint::kPause;
  std::uint64_t prompt_start_ = 0;
  std::uint64_t last_wait_line_ = 0;
  bool broke_ = false;
  std::string typed_;  // the typed line being read
  std::optional<RunTimeError> error_;
  Presenter presenter_;
};

}  // namespace kvarbunya
