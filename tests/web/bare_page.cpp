// The bare page that the game's page is measured against (measure.mjs): built as the game's
// is (hosts/web's kv_web_page: the same flags, packed the same way), it shows the title's
// first line and waits for a key, with nothing else.
#include <emscripten.h>

// The line as the game's page shows a row: an element of its own in #screen.
EM_JS(void, kv_bare_show, (const char* text), {
  const row = document.createElement('div');
  row.textContent = UTF8ToString(text);
  document.getElementById('screen').appendChild(row);
});
EM_ASYNC_JS(int, kv_bare_wait, (), {
  return await new Promise(
      function(resolve) { document.addEventListener('keydown', function() { resolve(0); }, {once : true}); });
});

int main() {
  kv_bare_show("        КВАРБУНЯ");
  return kv_bare_wait();
}
