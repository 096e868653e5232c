/*
 * Circular wipe: an effect plug-in for transition effect 99.
 *
 * Script:
 *   effect 20, 99, 1000, "circlewipe.dll"      ; the new picture grows from the centre
 *   effect 21, 99, 1000, "circlewipe.dll/out"  ; it closes in from the edges
 *   bg "pics\sky.bmp", 20
 *
 * The engine has composed the new screen in the compose surface; the display surface still shows
 * the old one. Each frame copies the part of the new screen inside (or outside) a circle whose
 * radius follows the time, shows it with KalvRefreshWindow, and waits a little. When Effect
 * returns, the engine copies the whole area once more, so the last frame is always the new screen.
 */
#include <math.h>
#include <string.h>

#include "kalvoret/plugin.h"

KALV_PLUGIN_DECLARE_VERSION;

/* Time one frame takes, in milliseconds (about 60 frames a second). */
#define FRAME_MS 16

/* Copies pixels left..right-1 of screen row y from the new screen to the display. */
static void copy_span(KalvDC *display, const KalvDC *compose, int y, int left, int right) {
  if (right <= left) return;
  const size_t row = (size_t)(display->height - 1 - y) * display->stride; /* rows are bottom-up */
  memcpy(display->pixels + row + (size_t)left * 3, compose->pixels + row + (size_t)left * 3,
         (size_t)(right - left) * 3);
}

/* One frame: everything within `radius` of the centre comes from the new screen (or everything
 * beyond it, when closing in). */
static void draw_frame(KalvDC *display, const KalvDC *compose, const KalvRect *a, double radius, int closing) {
  const double cx = (a->left + a->right) / 2.0, cy = (a->top + a->bottom) / 2.0;
  for (int y = a->top; y <= a->bottom; ++y) {
    const double dy = y - cy;
    const double half = radius * radius - dy * dy > 0 ? sqrt(radius * radius - dy * dy) : -1;
    int in_left = half < 0 ? a->right + 1 : (int)ceil(cx - half);
    int in_right = half < 0 ? a->right + 1 : (int)floor(cx + half) + 1;
    if (in_left < a->left) in_left = a->left;
    if (in_right > a->right + 1) in_right = a->right + 1;
    if (in_right < in_left) in_right = in_left;
    if (!closing) {
      copy_span(display, compose, y, in_left, in_right);
    } else {
      copy_span(display, compose, y, a->left, in_left);
      copy_span(display, compose, y, in_right, a->right + 1);
    }
  }
}

void Effect(KalvDC *window, KalvDC *display, KalvDC *compose, unsigned char *display_pixels,
            unsigned char *compose_pixels, KalvRect *area, const char *options, int duration) {
  (void)window; /* drawing goes to the display surface; KalvRefreshWindow shows it */
  (void)display_pixels;
  (void)compose_pixels; /* the same buffers as display->pixels and compose->pixels */
  const int closing = options && strcmp(options, "out") == 0;
  /* The farthest corner of the area from its centre: the radius that covers everything. */
  const double w = area->right - area->left + 1, h = area->bottom - area->top + 1;
  const double full = sqrt(w * w + h * h) / 2 + 1;
  const unsigned start = KalvGetTime();
  for (;;) {
    const unsigned elapsed = KalvGetTime() - start;
    if (duration <= 0 || elapsed >= (unsigned)duration) break;
    const double progress = (double)elapsed / duration;
    draw_frame(display, compose, area, closing ? full * (1 - progress) : full * progress, closing);
    KalvRefreshWindow();
    if (KalvDoEvents()) break; /* the player is quitting */
    KalvSleep(FRAME_MS - 2);   /* KalvDoEvents already waited 2 ms */
  }
}
