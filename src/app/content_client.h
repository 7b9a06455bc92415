#pragma once

// The runtime's answers to the engine's process-independent questions, in every process that runs the
// engine's main function: the schemes and their privileges, the built-in plugin, and the localized strings
// and resources (from the shared resource bundle, which must be loaded before they are asked for).

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/process/command_line.h"
#include "engine/content/common/content_client.h"

namespace app {

class ContentClient : public content::ContentClient {
 public:
  ContentClient();
  ContentClient(const ContentClient&) = delete;
  ContentClient& operator=(const ContentClient&) = delete;
  ~ContentClient() override;

  // content::ContentClient:
  void AddAdditionalSchemes(content::ContentSchemes* schemes) override;
  void AddPlugins(std::vector<content::ContentPluginInfo>* plugins) override;
  std::u16string GetLocalizedString(int message_id) override;
  std::string_view GetDataResource(int resource_id, ui::ResourceScaleFactor scale_factor) override;
  scoped_refptr<base::RefCountedBytes> GetDataResourceBytes(int resource_id) override;
  gfx::Image GetNativeImageNamed(int resource_id) override;
};

// AddAdditionalSchemes with its inputs made explicit: whether this process takes the custom schemes' privileges
// from `command_line` (utility processes, whose engine side has no other way to learn them), and the
// file-scheme privileges fuse.
void AddRuntimeSchemes(const base::CommandLine& command_line, bool read_privilege_switches, bool file_scheme_privileges,
                       content::ContentSchemes* schemes);

}  // namespace app
