// State of the graphics subsystem: the screen surfaces, the scene (background, standing pictures,
// sprites, scaled sprites), the dirty rectangle, the compositor's settings, the effect definitions and
// the overlays (bars and numbers).
#pragma once
#include <array>
#include <set>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/surface.h"

namespace kv {

constexpr int kSpriteCount = 1000;
constexpr int kScaledSpriteCount = 256;
constexpr int kStandingCount = 3;
constexpr int kEffectCount = 256;
constexpr int kOverlayCount = 100;

struct Sprite {
  std::string spec;  // empty: not defined; "*n": layer sprite drawn by layer plug-in n
  int32_t visible = 0;
  int32_t x = 0, y = 0;
  Surface surface;
  bool defined() const { return !spec.empty(); }
  bool is_layer() const { return !spec.empty() && spec[0] == '*'; }
};

struct ScaledSprite {
  int32_t x = 0, y = 0;  // centre
  int32_t scale_x = 100, scale_y = 100;
  int32_t rotation = 0;  // degrees
  std::string spec;
  int32_t visible = 0;
  int32_t additive = 0;
  Surface surface;
  bool defined() const { return !spec.empty(); }
};

struct StandingPicture {
  std::string spec;
  int32_t x = 0, y = 0;
  Surface surface;
  bool defined() const { return !spec.empty(); }
};

// The changed screen area awaiting recomposition; inclusive; all four 0 means empty.
struct DirtyRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

struct EffectDef {
  int32_t type = -1;  // -1: undefined
  int32_t duration = 0;
  std::string image;
};

struct Bar {
  int32_t x = -1;  // -1: unused
  int32_t y = 0, w = 0, h = 0, value = 0, max = 0;
  uint32_t colour = 0;  // 0x00BBGGRR
};

struct NumberOverlay {
  int32_t x = -1;  // -1: unused
  int32_t y = 0, w = 0, h = 0, value = 0;
  uint32_t colour = 0;
};

struct GraphicsState {
  Surface display;     // what the window shows
  Surface compose;     // the screen as it should look after the next change
  Surface background;  // the background picture or colour
  Surface work;        // scratch
  Surface window;      // a copy of what the window shows now

  // Scene.
  std::vector<Sprite> sprites = std::vector<Sprite>(kSpriteCount);
  std::vector<ScaledSprite> scaled = std::vector<ScaledSprite>(kScaledSpriteCount);
  std::array<StandingPicture, kStandingCount> standing;
  std::array<int32_t, kStandingCount> standing_centre{};  // `humanpos`
  int32_t standing_base = 0;                              // `underline`
  std::string background_name = "black";
  int32_t human_depth = 499;  // `humanz`: sprites above it are behind the standing pictures
  std::string human_order;    // `humanorder`: up to three letters
  bool sprites_hidden = false;
  bool scaled_hidden = false;
  int32_t hide_from = 9999, hide_to = -9999;  // `sphide`: an empty range by default
  bool background_alias = false;              // `bgalia`
  int32_t alias_x = 0, alias_y = 0, alias_w = 0, alias_h = 0;
  bool window_back = false;  // `windowback`
  bool keep_standing = false;  // `noteraseman`: standing pictures stay when sprites are hidden
  // While set (the compatibility variant during the right-click menu), sprites 0-9 and the overlays
  // are left out of the composition.
  bool hide_low_sprites = false;

  // Filters.
  bool monochrome = false;
  uint8_t tint_r = 255, tint_g = 255, tint_b = 255;
  int32_t negative = 0;  // 0 off, 1 before the monochrome filter, 2 after

  DirtyRect dirty;

  // Effects.
  std::array<EffectDef, kEffectCount> effects;
  int32_t effect_blank_ms = 30;
  int32_t effect_speed = 0;  // 0 normal, 1 fast, 2 none
  bool effect_cut = false;   // effects become type 1 while skipping
  EffectDef window_effect{1, 0, {}};
  std::set<std::string> missing_effect_libraries;  // effect libraries a cross-fade stood in for (noted once)

  // Overlays.
  std::array<Bar, kOverlayCount> bars;
  std::array<NumberOverlay, kOverlayCount> numbers;

  Surface screenshot;
};

}  // namespace kv
