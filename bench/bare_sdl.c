/* The least an SDL2 + SDL2_ttf window does, the limits the game's window is measured
 * against. The font is named on the command line (bench/run asks fontconfig once), so
 * that the program pays for no lookup.
 *   bare_sdl line FONT W H   opens a window of W x H, draws one line of text, presents it
 *                            and waits for the window to be closed (start-up's limit)
 *   bare_sdl keys FONT W H   the same, then presents again after every key without
 *                            drawing anything (the floor under the game's CPU per key):
 *                            once a key, as the game presents once a key, on its key
 *                            press (a letter's text input comes with it and is only read)
 * Software rendering into the window's own pixels, as the game's window does. */
#include <SDL.h>
#include <SDL_ttf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  if (argc != 5 || (strcmp(argv[1], "line") != 0 && strcmp(argv[1], "keys") != 0)) {
    fprintf(stderr, "usage: %s line|keys FONT W H\n", argv[0]);
    return 2;
  }
  const int keys = strcmp(argv[1], "keys") == 0;
  const int width = atoi(argv[3]);
  const int height = atoi(argv[4]);
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  TTF_Font *font = TTF_OpenFont(argv[2], 16);
  SDL_Window *window =
      SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer *renderer = window != NULL ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : NULL;
  if (font == NULL || renderer == NULL) {
    fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  const SDL_Color ink = {230, 230, 230, 255};
  SDL_Surface *text = TTF_RenderUTF8_Blended(font, "Кварбуня", ink);
  SDL_Texture *line = text != NULL ? SDL_CreateTextureFromSurface(renderer, text) : NULL;
  if (line == NULL) {
    fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  const SDL_Rect where = {8, 8, text->w, text->h};
  SDL_SetRenderDrawColor(renderer, 16, 16, 48, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, line, NULL, &where);
  SDL_RenderPresent(renderer);
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (keys && event.type == SDL_KEYDOWN) SDL_RenderPresent(renderer);
  }
  SDL_DestroyTexture(line);
  SDL_FreeSurface(text);
  TTF_CloseFont(font);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
