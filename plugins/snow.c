/*
 * Falling snow: a layer plug-in.
 *
 * Script:
 *   setlayer 0, 40, "snow.dll/count=150 speed=2 color=#ffffff seed=1"   ; in the *define block
 *   lsp 10, "*0"                          ; sprite 10 shows layer 0 (the position is not read)
 *   layermessage 0, "count=300 wind=1"    ; change the weather; getret %0 gives the flake count
 *
 * Parameters ("name=value", separated by spaces or commas), in Initialize and in Message:
 *   count  number of flakes, 0..1000 (default 150)
 *   speed  pixels a flake falls per timer tick at most, 1..20 (default 2)
 *   wind   pixels a flake drifts sideways per tick, -10..10 (default 0)
 *   color  #rrggbb (default #ffffff)
 *   seed   start of the random sequence (default 1): the same seed gives the same snow
 *
 * The engine calls Timer every `interval` ms (setlayer's second argument) while the layer's sprite
 * is visible; Timer moves the flakes and returns 1 so the screen is redrawn. Draw paints the flakes
 * into the compose surface within the area being composed.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kalvoret/plugin.h"

KALV_PLUGIN_DECLARE_VERSION;

#define MAX_FLAKES 1000

typedef struct {
  int x, y;   /* top-left corner on the screen */
  int size;   /* 1..3 pixels square */
  int speed;  /* pixels per tick */
} Flake;

static Flake flakes[MAX_FLAKES];
static int count = 150, speed = 2, wind = 0;
static unsigned char blue = 255, green = 255, red = 255;
static unsigned rng = 1;
static int screen_w = 640, screen_h = 480;

/* A small deterministic random number generator (so tests and replays see the same snow). */
static int random_below(int n) {
  rng = rng * 1103515245u + 12345u;
  return (int)((rng >> 16) % (unsigned)n);
}

static int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

static void place_flake(Flake *f, int anywhere) {
  f->x = random_below(screen_w);
  f->y = anywhere ? random_below(screen_h) : -3;
  f->size = 1 + random_below(3);
  f->speed = 1 + random_below(speed);
}

static void scatter_flakes(void) {
  for (int i = 0; i < count; ++i) place_flake(&flakes[i], 1);
}

/* Reads "name=value" pairs; returns 1 when the flakes must be scattered anew. */
static int apply_parameters(const char *text) {
  int rescatter = 0;
  char buf[256];
  strncpy(buf, text, sizeof buf - 1);
  buf[sizeof buf - 1] = 0;
  for (char *item = strtok(buf, " ,"); item; item = strtok(NULL, " ,")) {
    char *eq = strchr(item, '=');
    if (!eq) continue;
    *eq = 0;
    const char *value = eq + 1;
    if (!strcmp(item, "count")) {
      int old = count;
      count = clamp(atoi(value), 0, MAX_FLAKES);
      for (int i = old; i < count; ++i) place_flake(&flakes[i], 1); /* new flakes join at once */
    } else if (!strcmp(item, "speed")) {
      speed = clamp(atoi(value), 1, 20);
      rescatter = 1;
    } else if (!strcmp(item, "wind")) {
      wind = clamp(atoi(value), -10, 10);
    } else if (!strcmp(item, "seed")) {
      rng = (unsigned)atoi(value);
      rescatter = 1;
    } else if (!strcmp(item, "color") && value[0] == '#' && strlen(value) == 7) {
      unsigned long rgb = strtoul(value + 1, NULL, 16);
      red = (unsigned char)(rgb >> 16);
      green = (unsigned char)(rgb >> 8);
      blue = (unsigned char)rgb;
    }
  }
  return rescatter;
}

void Initialize(const char *options) {
  KalvGetWindowSize(&screen_w, &screen_h);
  apply_parameters(options);
  scatter_flakes();
}

void Finalize(void) {
  /* Nothing to release: the flakes live in static storage. */
}

int Timer(void) {
  for (int i = 0; i < count; ++i) {
    Flake *f = &flakes[i];
    f->y += f->speed;
    f->x += wind;
    if (f->x < 0) f->x += screen_w;
    if (f->x >= screen_w) f->x -= screen_w;
    if (f->y >= screen_h) place_flake(f, 0);
  }
  return count > 0; /* something moved: redraw */
}

void Draw(unsigned char *compose, KalvRect *area) {
  KalvGetWindowSize(&screen_w, &screen_h);
  const int stride = KALV_STRIDE(screen_w);
  for (int i = 0; i < count; ++i) {
    const Flake *f = &flakes[i];
    /* Clip the flake's square to the area being composed (right and bottom exclusive). */
    int left = f->x > area->left ? f->x : area->left;
    int top = f->y > area->top ? f->y : area->top;
    int right = f->x + f->size < area->right ? f->x + f->size : area->right;
    int bottom = f->y + f->size < area->bottom ? f->y + f->size : area->bottom;
    for (int y = top; y < bottom; ++y) {
      /* Rows are stored bottom-up: screen row y is buffer row (height - 1 - y). */
      unsigned char *p = compose + (size_t)(screen_h - 1 - y) * stride + (size_t)left * 3;
      for (int x = left; x < right; ++x, p += 3) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      }
    }
  }
}

void Message(const char *message, int *ret_int, char *ret_str) {
  if (apply_parameters(message)) scatter_flakes();
  *ret_int = count;
  snprintf(ret_str, KALV_RETURN_STRING_SIZE, "%d flakes", count);
}
