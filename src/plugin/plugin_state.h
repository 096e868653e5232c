// State of the plugin subsystem, owned by the engine object.
#pragma once

namespace kv {

struct PluginState {};

}  // namespace kv
