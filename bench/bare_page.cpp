// The least an Emscripten page does, the limit the game's page is measured against: built
// with the game's page flags (Asyncify, one file, for browsers), it shows the title row
// the way the game's page does (a row element in #screen) and then waits, doing nothing.
#include <emscripten.h>

int main() {
  EM_ASM({
    const row = document.createElement('div');
    row.textContent = '        КВАРБУНЯ';
    document.getElementById('screen').appendChild(row);
  });
  return 0;
}
