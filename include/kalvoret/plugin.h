/*
 * Kalvoret plug-in interface.
 *
 * A plug-in is a shared library (name.so) in the game folder. A script that names "name.dll" loads
 * "name.so" from the game folder (then the name as given); libraries are never looked up anywhere
 * else. A plug-in is native code: it runs inside the engine with the engine's rights, like any
 * program the player installs.
 *
 * Four kinds of plug-in exist. A library may be several kinds at once.
 *
 *   command plug-in   run by the script command  exec_dll "name.dll/options"
 *                     exports KalvPlugInMain
 *   layer plug-in     attached to layer n by     setlayer n, interval, "name.dll/options"
 *                     and drawn where a sprite is loaded with the image "*n"
 *                     exports Initialize, Finalize, Timer, Draw, Message (each optional)
 *   effect plug-in    transition effect 99:      effect 20, 99, 800, "name.dll/options"
 *                     exports Effect
 *   reader plug-ins   picture and archive readers registered with spi and arc, and sound
 *                     converters registered with  soundpressplgin "name.dll|ext"; they keep the
 *                     older conventions (GetPicture, GetFileInfo, GetFile; for sound converters
 *                     int expand(const char *source, const char *dest), which writes the sound as
 *                     a WAV file, or a MIDI file for the MIDI player, to dest) and need nothing
 *                     from this header.
 *
 * Every command, layer and effect plug-in must state the interface version it was built for by
 * writing KALV_PLUGIN_DECLARE_VERSION once in one of its source files. The engine refuses a library
 * without it, or one built for an incompatible version, with a note on stderr; the script then sees
 * the same error as for a missing library.
 *
 * Pictures. The engine's screen surfaces are 24-bit pictures: three bytes per pixel in the order
 * blue, green, red; rows stored bottom-up (the first row in memory is the bottom row of the screen);
 * each row padded to a multiple of four bytes (KALV_STRIDE). The screen is W x H pixels as
 * KalvGetWindowSize reports (640 x 480, 800 x 600, 400 x 300 or 320 x 240).
 *
 * Rectangles passed to plug-ins are four ints left, top, right, bottom in screen coordinates, top
 * row 0. Draw receives an exclusive right and bottom; Effect an inclusive one (see each).
 *
 * Threads. Every entry point is called on the engine's script thread, and the exported functions
 * below may only be called on that thread, from inside an entry point that the engine is running
 * (outside one they do nothing and return 0).
 *
 * Time. Plug-ins must take time from KalvGetTime and wait with KalvSleep or KalvDoEvents, never
 * from the system clock: when the engine runs headless (tests, recordings) its clock is virtual and
 * a sleep advances it at once.
 */
#ifndef KALVORET_PLUGIN_H
#define KALVORET_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version ------------------------------------------------------------------------------- */

/* Major: changes that break plug-ins built before. Minor: additions that older plug-ins ignore.
 * The engine loads a plug-in whose major equals its own and whose minor is not above its own. */
#define KALV_PLUGIN_API_MAJOR 1
#define KALV_PLUGIN_API_MINOR 0
#define KALV_PLUGIN_API_VERSION ((KALV_PLUGIN_API_MAJOR << 16) | KALV_PLUGIN_API_MINOR)

/* Marks a function or object of a plug-in as visible to the engine. */
#define KALV_PLUGIN_EXPORT __attribute__((visibility("default")))
/* The engine's own exported functions (resolved when the plug-in is loaded). */
#define KALV_API __attribute__((visibility("default")))

/* Write once in a plug-in, at file level: records the interface version the plug-in was compiled
 * against, as the exported constant KalvPlugInApiVersion. */
#ifdef __cplusplus
#define KALV_PLUGIN_DECLARE_VERSION \
  extern "C" KALV_PLUGIN_EXPORT const unsigned KalvPlugInApiVersion = KALV_PLUGIN_API_VERSION
#else
#define KALV_PLUGIN_DECLARE_VERSION \
  KALV_PLUGIN_EXPORT const unsigned KalvPlugInApiVersion = KALV_PLUGIN_API_VERSION
#endif

/* ---- Types --------------------------------------------------------------------------------- */

/* Bytes per row of a 24-bit picture w pixels wide. */
#define KALV_STRIDE(w) ((((w) * 3) + 3) & ~3)

/* Size of the buffer behind every "char *ret_str" the engine passes, terminating NUL included. */
#define KALV_RETURN_STRING_SIZE 4096
/* Size a buffer for KalvGetFontType's face name must have, terminating NUL included. */
#define KALV_FACE_NAME_SIZE 1000
/* Size a buffer for KVAGetFile's archive path must have, terminating NUL included. */
#define KALV_PATH_SIZE 4096

/* A rectangle: left, top, right, bottom. */
typedef struct KalvRect {
  int left, top, right, bottom;
} KalvRect;

/* A drawing target (a "device context"): a 24-bit picture as described above. The engine hands
 * out DCs for its display surface (what the window shows after the next refresh), its compose
 * surface (the screen as the next transition will show it) and the window. A plug-in may also fill
 * in a KalvDC of its own (width, height, stride and a buffer of stride * height bytes) and pass it
 * to BltSpriteTo or BltBGTo.
 * The window's DC has no pixels (pixels is NULL): draw into the display surface and call
 * KalvRefreshWindow to show it. The engine's DCs stay valid while the plug-in's entry point runs. */
typedef struct KalvDC {
  int width, height;
  int stride;            /* bytes per row */
  unsigned char *pixels; /* bottom row first; NULL for the window */
} KalvDC;

/* A picture loaded by AllocDIB. */
typedef struct KalvDIB {
  int width, height;
  int colors;            /* colour-table entries of the source picture; 0 for full-colour pictures */
  unsigned char *bits;   /* 24-bit pixel rows, bottom row first, KALV_STRIDE(width) bytes each */
} KalvDIB;

/* Opaque handles: the application and its main window. Pass them back unchanged; never
 * dereference them. */
typedef struct KalvInstance KalvInstance;
typedef struct KalvWindow KalvWindow;

/* ---- Functions the engine exports ----------------------------------------------------------- */

/* The display surface: what the window shows after the next refresh. */
KALV_API KalvDC *KalvGetDestDC(void);
/* The compose surface: the screen as the next transition will show it. */
KALV_API KalvDC *KalvGetSrcDC(void);
/* The main window (an opaque handle). */
KALV_API KalvWindow *KalvGetWindow(void);
/* Stores the screen width and height. */
KALV_API void KalvGetWindowSize(int *w, int *h);
/* Copies the whole display surface to the window. */
KALV_API void KalvRefreshWindow(void);
/* Sleeps 2 ms and handles one pending window message (input, timers, painting). Returns non-zero
 * once the player has asked to quit: a long-running plug-in should then return. */
KALV_API int KalvDoEvents(void);
/* Copies the selected font's face name (in the game's code page) into face, which must hold
 * KALV_FACE_NAME_SIZE bytes. When the face is in the engine's installed-font list, stores its
 * position there in *index; otherwise *index is left as it was. */
KALV_API void KalvGetFontType(char *face, int *index);

/* Copies the background surface to the display surface (whole screen). */
KALV_API void DrawBG(void);
/* Draws the background surface scaled by sx, sy percent and rotated by rot degrees, centred at
 * (cx, cy), into the display surface. The background becomes opaque, one cell, alpha 255. */
KALV_API void DrawBG2(int cx, int cy, int sx, int sy, int rot);
/* Draws sprite n (0..999) into the display surface with its top-left corner at (x, y), with its
 * own transparency. cell is clamped to the sprite's cells and alpha to 0..255; both stay set in
 * the sprite. */
KALV_API void DrawSP(int n, int cell, int alpha, int x, int y);
/* As DrawSP, scaled by sx, sy percent and rotated by rot degrees, centred at (cx, cy). */
KALV_API void DrawSP2(int n, int cell, int alpha, int cx, int cy, int sx, int sy, int rot);
/* Fills the display surface black. */
KALV_API void DrawClear(void);
/* Fills the display surface with the colour r, g, b (0..255 each). */
KALV_API void DrawFill(int r, int g, int b);
/* Copies sprite n's whole picture (all cells side by side) to (0, 0) of dc, clipped to dc. */
KALV_API void BltSpriteTo(KalvDC *dc, int n);
/* Copies the whole background surface to (0, 0) of dc, clipped to dc. */
KALV_API void BltBGTo(KalvDC *dc);
/* Stores cell and alpha in sprite n and draws it into the compose surface at (x, y), clipped to
 * the area the sprite itself covers there. */
KALV_API void RenderSprite(int n, int cell, int x, int y, int alpha);
/* Cell width, height and cell count of sprite n; zeros for an empty or invalid sprite. */
KALV_API void GetSpriteData(int n, int *w, int *h, int *cells);
/* Loads a picture by its image specification (the same text a script gives lsp) and fills dib
 * with a 24-bit copy of it. Returns 1 on success; on failure returns 0 with all four fields 0.
 * Release the copy with FreeDIB. */
KALV_API int AllocDIB(KalvDIB *dib, const char *spec);
/* Frees the pixels of a picture from AllocDIB and sets its fields to 0. */
KALV_API void FreeDIB(KalvDIB *dib);
/* Looks a resource name up in the game's archives. Found: returns 1 and stores the archive's
 * file path (archive must hold KALV_PATH_SIZE bytes), the offset of the entry's data from the
 * start of the archive body (without the one-byte prefix of the kv2 and kv3 variants) and the
 * entry's original size. Otherwise returns 0. */
KALV_API int KVAGetFile(const char *name, char *archive, int *offset, int *size);

/* Engine time in milliseconds (virtual when the engine runs headless). */
KALV_API unsigned KalvGetTime(void);
/* Waits ms milliseconds on the engine's clock (no window messages are handled meanwhile). */
KALV_API void KalvSleep(unsigned ms);

/* ---- Entry points a plug-in exports --------------------------------------------------------
 * Declared here so that the compiler checks a plug-in's definitions. A plug-in defines only the
 * ones of its kind. The option string is the text after the first '/' of the library name in the
 * script ("" when there is none). */

#ifndef KALVORET_ENGINE_BUILD

/* Command plug-in. Runs to completion while the script waits; may draw (through the functions
 * above) and pump messages with KalvDoEvents. *ret_int and ret_str (KALV_RETURN_STRING_SIZE bytes,
 * holding the current values) are what the script reads with getret afterwards. Returns 1 to have
 * the window repainted from the display surface, 0 otherwise. */
KALV_PLUGIN_EXPORT int KalvPlugInMain(KalvInstance *instance, KalvWindow *window, const char *options,
                                      int *ret_int, char *ret_str);

/* Layer plug-in. Initialize: once, when the script's definition block ends, with the options of
 * setlayer. Finalize: once, at the end of the run (also after a script error). */
KALV_PLUGIN_EXPORT void Initialize(const char *options);
KALV_PLUGIN_EXPORT void Finalize(void);
/* Called every `interval` ms (setlayer's second argument; 0 = never) while a sprite showing the
 * layer is visible. Return non-zero when the layer changed: the engine then recomposes and shows
 * the screen. */
KALV_PLUGIN_EXPORT int Timer(void);
/* Paints the layer into the compose surface (W x H, see "Pictures" above) within area, whose
 * right and bottom are exclusive (the whole screen is 0, 0, W, H). Whatever lies under the layer's
 * sprite has been drawn already; sprites with lower numbers are drawn on top afterwards. */
KALV_PLUGIN_EXPORT void Draw(unsigned char *compose, KalvRect *area);
/* The script's layermessage n, "message". *ret_int and ret_str as for KalvPlugInMain. */
KALV_PLUGIN_EXPORT void Message(const char *message, int *ret_int, char *ret_str);

/* Effect plug-in. Carries the new screen (compose) onto the display within area (inclusive right
 * and bottom) over `duration` ms, showing each frame with KalvRefreshWindow. When it returns, the
 * engine copies the area from compose to display and shows it, so an effect that stops early
 * still ends on the new screen. window, display and compose are the three DCs; display_pixels and
 * compose_pixels their pixel buffers. */
KALV_PLUGIN_EXPORT void Effect(KalvDC *window, KalvDC *display, KalvDC *compose, unsigned char *display_pixels,
                               unsigned char *compose_pixels, KalvRect *area, const char *options, int duration);

#endif /* KALVORET_ENGINE_BUILD */

#ifdef __cplusplus
}
#endif

#endif /* KALVORET_PLUGIN_H */
