// Dear ImGui's SDL2 and SDL_Renderer backends under one set of names, whichever release of them the
// system has: older releases name them imgui_impl_sdl / imgui_impl_sdlrenderer, newer ones
// imgui_impl_sdl2 / imgui_impl_sdlrenderer2, where both initialisation and drawing also take the
// renderer. The user interface calls the older names; for a newer release they are provided here.
#pragma once
#include <SDL.h>
#include <imgui.h>

#if __has_include(<imgui_impl_sdlrenderer2.h>)
#include <imgui_impl_sdl2.h>
#include <imgui_impl_sdlrenderer2.h>

inline bool ImGui_ImplSDL2_InitForSDLRenderer(SDL_Window* window) {
  return ImGui_ImplSDL2_InitForSDLRenderer(window, SDL_GetRenderer(window));
}
namespace kv::platform {
// The renderer the backend was started with; newer releases draw with it given again each frame.
inline SDL_Renderer* imgui_renderer = nullptr;
}  // namespace kv::platform

inline bool ImGui_ImplSDLRenderer_Init(SDL_Renderer* renderer) {
  kv::platform::imgui_renderer = renderer;
  return ImGui_ImplSDLRenderer2_Init(renderer);
}
inline void ImGui_ImplSDLRenderer_Shutdown() { ImGui_ImplSDLRenderer2_Shutdown(); }
inline void ImGui_ImplSDLRenderer_NewFrame() { ImGui_ImplSDLRenderer2_NewFrame(); }
inline void ImGui_ImplSDLRenderer_RenderDrawData(ImDrawData* data) {
#if IMGUI_VERSION_NUM >= 19000
  ImGui_ImplSDLRenderer2_RenderDrawData(data, kv::platform::imgui_renderer);
#else
  ImGui_ImplSDLRenderer2_RenderDrawData(data);
#endif
}
#else
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#endif
