"""The web page in chromium: not measured by bench/run yet."""


def page(bench):
    del bench  # the page's figures need a bare Emscripten page and a browser driver, not written yet
    return [("page: load to the title frame, CPU at a menu, script and row updates per key, size",
             "not measured (bench/run has no page figures yet)", "a bare Emscripten page built the same way", "",
             "≤ 1.5 ×, ≤ 1.5 ×, one update a row a wait, ≤ 150 KB", None)]
