// Where this build keeps the things tests use: the source tree, the engine program, the tools, the
// plug-ins. The values live in one file the build generates (build_paths.cpp in the build folder);
// every test file sees these names, so its compiled object does not depend on the work tree's path
// and the compiler cache shares it between work trees.
#pragma once

namespace kv::test::build {

extern const char* const source_dir;          // the source tree
extern const char* const engine_binary;       // the kalvoret program
extern const char* const tools_dir;           // the folder holding the author tools
extern const char* const plugin_dir;          // the sample plug-ins
extern const char* const plugin_fixture_dir;  // the plug-ins built for the plug-in tests
extern const char* const c_compiler;          // the C compiler of the build

}  // namespace kv::test::build

#define KV_SOURCE_DIR (::kv::test::build::source_dir)
#define KV_BINARY (::kv::test::build::engine_binary)
#define KV_TOOLS_DIR (::kv::test::build::tools_dir)
#define KV_PLUGIN_DIR (::kv::test::build::plugin_dir)
#define KV_PLUGIN_FIXTURE_DIR (::kv::test::build::plugin_fixture_dir)
#define KV_C_COMPILER (::kv::test::build::c_compiler)
