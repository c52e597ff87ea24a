// Кварбуня in a web page: the browser console, and the page told how the game ended.
#include "hosts/web/web_host.h"
#include "scenes/scenes.h"
#include "shell/program.h"

int main() {
  using namespace kvarbunya;
  WebHost host;
  const int code = RunProgram(host, StoryScenes());
  host.End(code);
  return code;
}
