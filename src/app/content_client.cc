/*
 * Answers the engine's questions about schemes, plugins and resources. The scheme lists are built
 * by AddRuntimeSchemes, which only appends to what the engine passes in; AddAdditionalSchemes
 * merely supplies its inputs from the current process. The resource getters keep no state and
 * forward to the shared resource bundle.
 */
#include "src/app/content_client.h"

#include <utility>

#include "build_fuses.h"
#include "engine/base/strings/string_split.h"
#include "engine/content/common/content_switches.h"
#include "engine/content/common/url_constants.h"
#include "engine/ui/resource_bundle.h"
#include "src/runtime/document_viewer_plugin.h"
#include "src/runtime/process_type.h"
#include "src/runtime/scheme_privilege_switches.h"

namespace app {

namespace {

constexpr char kFileScheme[] = "file";

// Appends the schemes of `switch_name`, as the main process joined them, behind what `list` holds.
void AppendSchemesFromSwitch(const base::CommandLine& command_line, const char* switch_name,
                             std::vector<std::string>* list) {
  for (std::string& scheme : runtime::SchemesFromSwitch(command_line, switch_name)) list->push_back(std::move(scheme));
}

}  // namespace

void AddRuntimeSchemes(const base::CommandLine& command_line, bool read_privilege_switches, bool file_scheme_privileges,
                       content::ContentSchemes* schemes) {
  // Each switch feeds exactly one list. When the flag is false the switches are ignored even if
  // present, and only the additions below are made.
  if (read_privilege_switches) {
    AppendSchemesFromSwitch(command_line, runtime::kCorsSchemesSwitch, &schemes->cors_enabled_schemes);
    AppendSchemesFromSwitch(command_line, runtime::kCspExemptSchemesSwitch, &schemes->csp_bypassing_schemes);
    AppendSchemesFromSwitch(command_line, runtime::kTrustworthySchemesSwitch, &schemes->secure_schemes);
    AppendSchemesFromSwitch(command_line, runtime::kWorkerSchemesSwitch, &schemes->service_worker_schemes);
    AppendSchemesFromSwitch(command_line, runtime::kStandardSchemesSwitch, &schemes->standard_schemes);
  }
  // This adds "file" to the service worker schemes alone and does not depend on the privilege
  // switches.
  if (file_scheme_privileges) schemes->service_worker_schemes.push_back(kFileScheme);

  // The extension scheme joins all six lists whatever the two flags say. Nothing checks for
  // duplicates, so a second call on the same lists would append it again. With cors schemes "a"
  // and "b" read from the switch, an empty cors list ends as "a", "b", extension scheme.
  for (std::vector<std::string>* list :
       {&schemes->standard_schemes, &schemes->savable_schemes, &schemes->secure_schemes,
        &schemes->service_worker_schemes, &schemes->cors_enabled_schemes, &schemes->csp_bypassing_schemes}) {
    list->push_back(content::kExtensionScheme);
  }
}

ContentClient::ContentClient() = default;
ContentClient::~ContentClient() = default;

void ContentClient::AddAdditionalSchemes(content::ContentSchemes* schemes) {
  // Only a utility process reads the privilege switches; the fuse is a build setting and applies
  // in every process that gets here.
  AddRuntimeSchemes(*base::CommandLine::ForCurrentProcess(), runtime::IsUtilityProcess(), fuses::kFileSchemePrivileges,
                    schemes);
}

void ContentClient::AddPlugins(std::vector<content::ContentPluginInfo>* plugins) {
  content::ContentPluginInfo pdf_viewer;
  // The viewer is declared as built in, yet running outside the process that embeds it.
  pdf_viewer.is_internal = true;
  pdf_viewer.is_out_of_process = true;
  pdf_viewer.name = content::kPdfViewerPluginName;
  pdf_viewer.description = runtime::kPdfViewerDescription;
  pdf_viewer.path = base::FilePath(runtime::kPdfViewerPath);
  // One MIME type with one file extension is registered; the description is the same as the
  // plugin's own.
  pdf_viewer.mime_types.push_back(content::WebPluginMimeType{
      runtime::kPdfViewerMimeType, {runtime::kPdfViewerExtension}, runtime::kPdfViewerDescription});
  plugins->push_back(std::move(pdf_viewer));
}

std::u16string ContentClient::GetLocalizedString(int message_id) {
  return ui::ResourceBundle::GetSharedInstance().GetLocalizedString(message_id);
}

// The returned view does not own its bytes, whereas GetDataResourceBytes returns a counted
// reference.
std::string_view ContentClient::GetDataResource(int resource_id, ui::ResourceScaleFactor scale_factor) {
  return ui::ResourceBundle::GetSharedInstance().GetRawDataResourceForScale(resource_id, scale_factor);
}

scoped_refptr<base::RefCountedBytes> ContentClient::GetDataResourceBytes(int resource_id) {
  return ui::ResourceBundle::GetSharedInstance().LoadDataResourceBytes(resource_id);
}

gfx::Image ContentClient::GetNativeImageNamed(int resource_id) {
  return ui::ResourceBundle::GetSharedInstance().GetImageNamed(resource_id);
}

}  // namespace app
