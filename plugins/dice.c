/*
 * A die: a command plug-in for exec_dll that draws and returns a value.
 *
 * Script:
 *   exec_dll "dice.dll"     ; rolls, shows the die for a second, returns the number
 *   exec_dll "dice.dll/6"   ; shows a six (a fixed face: for tests and staged scenes)
 *   getret %1               ; the number rolled
 *   getret $1               ; the same as text, e.g. "you rolled 4"
 *
 * It draws straight into the display surface (what the window shows), refreshes the window, and
 * keeps the window's messages flowing with KalvDoEvents while it waits, as a plug-in that runs
 * for a while must. The returned 1 asks the engine to repaint the window from the display surface.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kalvoret/plugin.h"

KALV_PLUGIN_DECLARE_VERSION;

#define DIE_SIZE 120
#define PIP_SIZE 20
#define SHOW_MS 1000

static void fill_rect(KalvDC *dc, int left, int top, int w, int h, unsigned char r, unsigned char g,
                      unsigned char b) {
  for (int y = top; y < top + h; ++y) {
    if (y < 0 || y >= dc->height) continue;
    unsigned char *row = dc->pixels + (size_t)(dc->height - 1 - y) * dc->stride; /* bottom-up rows */
    for (int x = left; x < left + w; ++x) {
      if (x < 0 || x >= dc->width) continue;
      row[x * 3] = b;
      row[x * 3 + 1] = g;
      row[x * 3 + 2] = r;
    }
  }
}

/* Pip positions on a 3 x 3 grid (column, row) for each face. */
static const int pips[7][6][2] = {
    {{0}},
    {{1, 1}},
    {{0, 0}, {2, 2}},
    {{0, 0}, {1, 1}, {2, 2}},
    {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
    {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
    {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
};

static void draw_die(KalvDC *dc, int face) {
  const int left = (dc->width - DIE_SIZE) / 2, top = (dc->height - DIE_SIZE) / 2;
  fill_rect(dc, left - 4, top - 4, DIE_SIZE + 8, DIE_SIZE + 8, 40, 40, 40); /* outline */
  fill_rect(dc, left, top, DIE_SIZE, DIE_SIZE, 250, 250, 245);
  for (int i = 0; i < face; ++i) {
    const int x = left + 15 + pips[face][i][0] * 35, y = top + 15 + pips[face][i][1] * 35;
    fill_rect(dc, x, y, PIP_SIZE, PIP_SIZE, face == 1 ? 200 : 20, 20, 20);
  }
}

int KalvPlugInMain(KalvInstance *instance, KalvWindow *window, const char *options, int *ret_int,
                   char *ret_str) {
  (void)instance;
  (void)window;
  int face = atoi(options);
  if (face < 1 || face > 6) face = 1 + (int)(KalvGetTime() / 7 % 6); /* the engine's clock as dice */

  KalvDC *display = KalvGetDestDC();
  if (!display || !display->pixels) return 0;
  draw_die(display, face);
  KalvRefreshWindow();

  const unsigned start = KalvGetTime();
  while (KalvGetTime() - start < SHOW_MS)
    if (KalvDoEvents()) break; /* the player is quitting: return at once */

  *ret_int = face;
  snprintf(ret_str, KALV_RETURN_STRING_SIZE, "you rolled %d", face);
  return 1;
}
