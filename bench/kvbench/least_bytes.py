"""The least bytes a terminal must be sent to show a run of screens, the limit the terminal
console's bytes are set beside: a painter that knows what the terminal shows and, for
each new screen, scrolls the band of rows that moved (one scroll region, left set while
the next scroll can use it), then writes only the cells that differ, choosing for each
gap between them whether to write it again or move over it, the shortest cursor move of
xterm's (absolute, by row or column, relative, carriage return and line feed), a repeat
of the character before for a run of the same cell, erasing to the end of the row, and
an attribute change only where the attributes change. The screens come from the game's
own bytes read back from a terminal (screens.py), so the view, its frame and its scroll
bar are the game's; bench/run plays the bytes made here into a terminal again and checks
that they show the same screens before it counts them.

Sequences are xterm's (TERM=xterm-256color), entering and leaving the alternate screen
as its terminfo entry does."""
from .screens import BLANK, screens_of

CSI = "\x1b["
SMCUP = "\x1b[?1049h\x1b[22;0;0t"  # xterm-256color's smcup and rmcup
RMCUP = "\x1b[?1049l\x1b[23;0;0t"


def number(n):
    return "" if n == 1 else str(n)


def sgr(attrs, current):
    """The shortest SGR that turns `current` attributes into `attrs`."""
    if attrs == current:
        return ""
    if not attrs:
        return CSI + "m"
    if not current:
        return CSI + ";".join(attrs) + "m"
    return CSI + "0;" + ";".join(attrs) + "m"


class Painter:
    """The terminal as the painter knows it, and the bytes it sends."""

    def __init__(self, screen):
        self.rows, self.columns = len(screen.cells), len(screen.cells[0])
        self.cells = [[BLANK] * self.columns for _ in range(self.rows)]  # the alternate screen, cleared
        self.cursor = None  # unknown
        self.pending_wrap = False  # the last column written: the next character would wrap
        self.attrs = ()
        self.region = (0, self.rows - 1)
        self.cursor_shown = screen.cursor_shown
        self.title = screen.title
        self.out = []

    def send(self, text):
        self.out.append(text)

    def take(self):
        data = "".join(self.out).encode("utf-8")
        self.out = []
        return data

    # -- the cursor ------------------------------------------------------------------

    def moves(self, to):
        """Sequences that take the cursor to `to` from where it is (only the absolute one
        where that is not known). Once the last column has been written the cursor waits to
        wrap, and only absolute moves and a carriage return are sure to start from it."""
        ty, tx = to
        found = [CSI + ("%d;%dH" % (ty + 1, tx + 1) if tx else ("%dH" % (ty + 1) if ty else "H"))]
        if self.cursor is None:
            return found
        y, x = self.cursor
        if self.pending_wrap:
            x = self.columns - 1
        # From column x on the target row (a vertical move keeps the column): absolute, or
        # relative where the cursor is not waiting to wrap.
        horizontal = [CSI + "%dG" % (tx + 1)]
        if tx == x and not self.pending_wrap:
            horizontal.append("")
        if not self.pending_wrap:
            if tx > x:
                horizontal.append(CSI + number(tx - x) + "C")
            elif tx < x:
                horizontal.append(CSI + number(x - tx) + "D")
                if x - tx <= 3:
                    horizontal.append("\b" * (x - tx))
        from_start = ["\r" + ("" if tx == 0 else CSI + number(tx) + "C"), "\r" + ("" if tx == 0 else CSI + "%dG" % (tx + 1))]
        for vertical, then_column in self.vertical_moves(y, ty, self.region[1]):
            if then_column is None:  # the vertical move kept the column
                for h in horizontal:
                    found.append(vertical + h)
                for h in from_start:
                    found.append(vertical + h)
            else:
                found.append(vertical + ("" if tx == 0 else CSI + number(tx) + "C"))
                found.append(vertical + ("" if tx == 0 else CSI + "%dG" % (tx + 1)))
        return found

    def vertical_moves(self, y, ty, bottom):
        """(sequence, None) keeping the column, or (sequence, 0) leaving it at column 0."""
        if ty == y:
            yield "", None
            return
        yield CSI + "%dd" % (ty + 1), None
        if ty < y:
            yield CSI + number(y - ty) + "A", None
        else:
            yield CSI + number(ty - y) + "B", None
            # A line feed moves down in the same column, unless it is on the region's last
            # row (it would scroll) or the screen's.
            if ty - y <= 2 and all(row != bottom and row < self.rows - 1 for row in range(y, ty)):
                yield "\n" * (ty - y), None
                yield "\r" + "\n" * (ty - y), 0

    def move(self, to):
        if self.cursor == to and not self.pending_wrap:
            return
        best = min(self.moves(to), key=lambda text: len(text.encode("utf-8")))
        self.send(best)
        self.cursor, self.pending_wrap = to, False

    # -- writing ---------------------------------------------------------------------

    def put(self, y, x, cell, count=1):
        """Writes `count` copies of a cell from (y, x), the cursor there already."""
        ch, attrs = cell
        self.send(sgr(attrs, self.attrs))
        self.attrs = attrs
        repeat = CSI + "%db" % (count - 1)
        # xterm-256color's rep takes one byte (%c): a repeat of an ASCII character, as tmux
        # and ncurses take it too.
        if count > 1 and ord(ch) < 128 and count - 1 > len(repeat):
            self.send(ch + repeat)
        else:
            self.send(ch * count)
        for i in range(count):
            self.cells[y][x + i] = cell
        end = x + count
        if end >= self.columns:
            self.cursor, self.pending_wrap = (y, self.columns - 1), True
        else:
            self.cursor = (y, end)

    def write_cost(self, cells, attrs):
        """Bytes to write these cells in order from `attrs`, and the attributes after."""
        total = 0
        for ch, a in cells:
            total += len(sgr(a, attrs)) + len(ch.encode("utf-8"))
            attrs = a
        return total, attrs

    def paint_row(self, y, target):
        row = self.cells[y]
        changed = [x for x in range(self.columns) if row[x] != target[x]]
        if not changed:
            return
        # The rest of the row blank in the target, and more than a few cells of it to clear:
        # one erase to the end of the row does it.
        tail = self.columns
        while tail > 0 and target[tail - 1] == BLANK:
            tail -= 1
        erase_from = None
        dirty_tail = [x for x in changed if x >= tail]
        if dirty_tail and len(dirty_tail) > 3:
            erase_from = dirty_tail[0]
            changed = [x for x in changed if x < erase_from]
        spans = []
        for x in changed:
            if spans:
                start, end = spans[-1]
                gap = target[end:x]
                rewrite, _ = self.write_cost(gap, target[end - 1][1])
                if rewrite <= len(CSI + number(x - end) + "C"):  # the shortest move over the gap
                    spans[-1] = (start, x + 1)
                    continue
            spans.append((x, x + 1))
        for start, end in spans:
            self.move((y, start))
            x = start
            while x < end:
                run = 1
                while x + run < end and target[x + run] == target[x]:
                    run += 1
                self.put(y, x, target[x], run)
                x += run
        if erase_from is not None:
            self.move((y, erase_from))
            self.send(sgr((), self.attrs))
            self.attrs = ()
            self.send(CSI + "K")
            for x in range(erase_from, self.columns):
                self.cells[y][x] = BLANK

    # -- scrolling -------------------------------------------------------------------

    def scroll_candidates(self, target):
        """(top, bottom, lines) of scrolls worth a look: for each distance, the longest band
        of rows of the target that stand in the screen that many rows further down (up for
        a negative distance), each row new to its place and the same but for a few cells
        (a scroll bar's)."""
        now, wanted = self.cells, target
        halves = self.columns // 2
        now_keys = [(tuple(r[:halves]), tuple(r[halves:])) for r in now]
        wanted_keys = [(tuple(r[:halves]), tuple(r[halves:])) for r in wanted]
        few = max(3, self.columns // 20)

        def alike(r, source):
            a, b = wanted_keys[r], now_keys[source]
            if a[0] != b[0] and a[1] != b[1]:
                return False
            if a == now_keys[r] or all(cell == BLANK for cell in wanted[r]):
                return False  # nothing to gain by moving it
            return sum(x != y for x, y in zip(wanted[r], now[source])) <= few

        found = []
        for k in range(1, self.rows):
            for direction in (1, -1):
                best, run_start = None, None
                for r in range(self.rows + 1):
                    source = r + k * direction
                    ok = r < self.rows and 0 <= source < self.rows and alike(r, source)
                    if ok and run_start is None:
                        run_start = r
                    if not ok and run_start is not None:
                        if best is None or r - run_start > best[1] - best[0]:
                            best = (run_start, r)
                        run_start = None
                if best is not None and best[1] - best[0] >= 2:
                    first, last = best[0], best[1] - 1
                    if direction == 1:
                        found.append((first, last + k, k))
                    else:
                        found.append((first - k, last, -k))
        return found

    def rough_cost(self, cells, target):
        """Bytes to paint `cells` into `target`, roughly (to choose among scrolls)."""
        total = 0
        for row, want in zip(cells, target):
            if row == want:
                continue
            total += 6 + sum(len(ch.encode("utf-8")) for (ch, _), old in zip(want, row) if (ch, _) != old)
        return total

    def scrolled(self, top, bottom, lines):
        cells = [list(r) for r in self.cells]
        band = cells[top:bottom + 1]
        if lines > 0:
            band = band[lines:] + [[BLANK] * self.columns for _ in range(lines)]
        else:
            band = [[BLANK] * self.columns for _ in range(-lines)] + band[:lines]
        cells[top:bottom + 1] = band
        return cells

    def scroll(self, top, bottom, lines):
        self.send(sgr((), self.attrs))  # new rows come in blank, in the plain colours
        self.attrs = ()
        if self.region != (top, bottom):
            self.send(CSI + ("r" if (top, bottom) == (0, self.rows - 1) else "%d;%dr" % (top + 1, bottom + 1)))
            self.region = (top, bottom)
            self.cursor, self.pending_wrap = (0, 0), False  # the terminal puts the cursor home
        self.send(CSI + number(abs(lines)) + ("S" if lines > 0 else "T"))
        self.cells = self.scrolled(top, bottom, lines)

    def scroll_cost(self, top, bottom, lines):
        cost = 3 + len(number(abs(lines)))
        if self.region != (top, bottom):
            cost += 8
        return cost

    # -- a screen --------------------------------------------------------------------

    def show(self, screen):
        """Sends what turns the terminal's screen into `screen`; returns the bytes."""
        if screen.title != self.title:
            self.send("\x1b]2;" + screen.title + "\x07")
            self.title = screen.title
        best, cost = None, self.rough_cost(self.cells, screen.cells)
        for top, bottom, lines in self.scroll_candidates(screen.cells):
            this = self.scroll_cost(top, bottom, lines) + self.rough_cost(self.scrolled(top, bottom, lines),
                                                                          screen.cells)
            if this < cost:
                best, cost = (top, bottom, lines), this
        if best is not None:
            self.scroll(*best)
        for y in range(self.rows):
            self.paint_row(y, screen.cells[y])
        if screen.cursor_shown != self.cursor_shown:
            self.send(CSI + "?25" + ("h" if screen.cursor_shown else "l"))
            self.cursor_shown = screen.cursor_shown
        if screen.cursor_shown:
            self.move(screen.cursor)
        if self.cells != screen.cells:
            raise AssertionError("the painter lost track of the screen")
        return self.take()


def least_bytes(before, screens):
    """The bytes that show `screens` one after another on a terminal showing `before` (a
    fresh one): the first enters the alternate screen; a last chunk leaves it."""
    painter = Painter(before)
    painter.send(SMCUP)
    chunks = [painter.show(screen) for screen in screens]
    if painter.region != (0, painter.rows - 1):
        painter.send(CSI + "r")
    if not painter.cursor_shown:
        painter.send(CSI + "?25h")
    painter.send(RMCUP)
    chunks.append(painter.take())
    return chunks


def least_for(parts, rows, columns):
    """The least bytes for the screens the game's output shows, checked: `parts` are what the
    game sent (up to its first screen, each key's update, then its exit). Its screens are
    read back from a terminal, the least bytes for them made, and played into a terminal
    again to show the same screens, each. Returns (the least bytes in all, how many screens)."""
    before, shown = screens_of(parts[:-1], rows, columns)
    chunks = least_bytes(before, shown)
    _, again = screens_of(chunks[:-1], rows, columns)
    for index, (want, got) in enumerate(zip(shown, again)):
        if want != got:
            raise RuntimeError("the least bytes for screen %d show another screen: %s" %
                               (index, "; ".join(want.differences(got))))
    return sum(len(chunk) for chunk in chunks), len(shown)
