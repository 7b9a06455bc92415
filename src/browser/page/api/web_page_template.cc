// The page class for scripts: its constructor, its members in their binding order, cached once per isolate.

#include "engine/base/functional/bind.h"
#include "engine/gin/per_isolate_data.h"
#include "src/binding/content_record_converter.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/function_template.h"
#include "src/binding/input_event_converter.h"
#include "src/binding/prototype_builder.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/page_enum_converters.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_member_names.h"

namespace api {
namespace {

// Member 0: whether the object's page has gone; it answers for a destroyed page instead of throwing.
void IsPageDestroyed(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The receiver is used as a bare object and is not converted to a WebPage first. That conversion
  // needs a live page, while this question matters most when the page has gone.
  v8::Local<v8::Object> receiver = info.This();
  // Scripts get a plain boolean and no exception, so they can test an object they kept before
  // calling its other members.
  info.GetReturnValue().Set(binding::IsWrappedObjectDestroyed(receiver));
}

// Member 98: a name scripts may still call, which does nothing.
void DoNothing() {}

using EditCommand = content::WebContents::EditCommand;

}  // namespace

// static
v8::Local<v8::Function> WebPage::GetConstructor(v8::Isolate* isolate) {
  // Builds the script class in two stages. The function template describes the class and is made
  // once per isolate, then kept in gin's per-isolate data. The function is made from that template
  // for the context that is current at the call. Everything that shapes the class therefore
  // belongs inside the block below, before the first function is created, because V8 does not
  // support changing a template once it has been instantiated.
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  // The address of kWrapperInfo is the key, the same one used for storing below. Lookup and
  // storage must agree on it, or the cache would never be hit.
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  // Empty on the first call in an isolate only. Later calls skip straight to GetFunction, so
  // members added outside this block would be applied again to a template already in use.
  if (class_template.IsEmpty()) {
    // A repeating callback, because scripts may run the constructor many times and a once callback
    // would be used up by the first.
    class_template = binding::CreateFunctionTemplate(isolate, base::BindRepeating(&WebPage::New));
    // The class name is what scripts see as the constructor's name, for example in a printed
    // object or a stack trace.
    class_template->SetClassName(gin::StringToSymbol(isolate, kClassName));
    // Puts the emitter's prototype behind the page's own, so page objects also have the emitter's
    // members. A page member with the same name as an emitter member is found first and hides it.
    class_template->Inherit(binding::GetEventEmitterTemplate(isolate));
    // V8 gives objects no internal fields by default, and the wrapper needs them to tie a script
    // object to its C++ page. The count is fixed when an object is created, so it has to be set on
    // the template beforehand.
    class_template->InstanceTemplate()->SetInternalFieldCount(kInternalFieldCount);
    // Set on the instance template, so each page object has it as its own property, unlike the
    // prototype members below. It is also made as a plain V8 function and not through the builder,
    // whose methods are bound to WebPage members and need the page behind the receiver. This is
    // how it can still answer after the page is destroyed.
    class_template->InstanceTemplate()->Set(gin::StringToSymbol(isolate, page_members::kIsDestroyed),
                                            v8::FunctionTemplate::New(isolate, &IsPageDestroyed));
    // Members name no class in their receiver error.
    binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), nullptr)
        .SetMethod(page_members::kDestroy, &WebPage::Destroy)
        .SetMethod(page_members::kClose, &WebPage::Close)
        .SetMethod(page_members::kGetBackgroundThrottling, &WebPage::GetBackgroundThrottling)
        .SetMethod(page_members::kSetBackgroundThrottling, &WebPage::SetBackgroundThrottling)
        .SetMethod(page_members::kGetProcessId, &WebPage::GetProcessId)
        .SetMethod(page_members::kGetOsProcessId, &WebPage::GetOsProcessId)
        .SetMethod(page_members::kEquals, &WebPage::Equals)
        .SetMethod(page_members::kLoadUrl, &WebPage::LoadUrl)
        .SetMethod(page_members::kReload, &WebPage::Reload)
        .SetMethod(page_members::kReloadIgnoringCache, &WebPage::ReloadIgnoringCache)
        .SetMethod(page_members::kDownloadUrl, &WebPage::DownloadUrl)
        .SetMethod(page_members::kGetUrl, &WebPage::GetUrl)
        .SetMethod(page_members::kGetTitle, &WebPage::GetTitle)
        .SetMethod(page_members::kIsLoading, &WebPage::IsLoading)
        .SetMethod(page_members::kIsLoadingMainFrame, &WebPage::IsLoadingMainFrame)
        .SetMethod(page_members::kIsWaitingForResponse, &WebPage::IsWaitingForResponse)
        .SetMethod(page_members::kStop, &WebPage::Stop)
        .SetMethod(page_members::kCanGoBack, &WebPage::CanGoBack)
        .SetMethod(page_members::kGoBack, &WebPage::GoBack)
        .SetMethod(page_members::kCanGoForward, &WebPage::CanGoForward)
        .SetMethod(page_members::kGoForward, &WebPage::GoForward)
        .SetMethod(page_members::kCanGoToOffset, &WebPage::CanGoToOffset)
        .SetMethod(page_members::kGoToOffset, &WebPage::GoToOffset)
        .SetMethod(page_members::kCanGoToIndex, &WebPage::CanGoToIndex)
        .SetMethod(page_members::kGoToIndex, &WebPage::GoToIndex)
        .SetMethod(page_members::kGetActiveIndex, &WebPage::GetActiveIndex)
        .SetMethod(page_members::kGetHistoryEntryAtIndex, &WebPage::GetHistoryEntryAtIndex)
        .SetMethod(page_members::kGetHistoryLength, &WebPage::GetHistoryLength)
        .SetMethod(page_members::kClearHistory, &WebPage::ClearHistory)
        .SetMethod(page_members::kIsCrashed, &WebPage::IsCrashed)
        .SetMethod(page_members::kCrashRenderer, &WebPage::CrashRenderer)
        .SetMethod(page_members::kSetUserAgent, &WebPage::SetUserAgent)
        .SetMethod(page_members::kGetUserAgent, &WebPage::GetUserAgent)
        .SetMethod(page_members::kSavePage, &WebPage::SavePage)
        .SetMethod(page_members::kOpenDevTools, &WebPage::OpenDevTools)
        .SetMethod(page_members::kCloseDevTools, &WebPage::CloseDevTools)
        .SetMethod(page_members::kIsDevToolsOpened, &WebPage::IsDevToolsOpened)
        .SetMethod(page_members::kIsDevToolsFocused, &WebPage::IsDevToolsFocused)
        .SetMethod(page_members::kGetDevToolsTitle, &WebPage::GetDevToolsTitle)
        .SetMethod(page_members::kSetDevToolsTitle, &WebPage::SetDevToolsTitle)
        .SetMethod(page_members::kEnableDeviceEmulation, &WebPage::EnableDeviceEmulation)
        .SetMethod(page_members::kDisableDeviceEmulation, &WebPage::DisableDeviceEmulation)
        .SetMethod(page_members::kToggleDevTools, &WebPage::ToggleDevTools)
        .SetMethod(page_members::kInspectElement, &WebPage::InspectElement)
        .SetMethod(page_members::kSetNoKeyForwarding, &WebPage::SetNoKeyForwarding)
        .SetMethod(page_members::kSetAudioMuted, &WebPage::SetAudioMuted)
        .SetMethod(page_members::kIsAudioMuted, &WebPage::IsAudioMuted)
        .SetMethod(page_members::kIsCurrentlyAudible, &WebPage::IsCurrentlyAudible)
        .SetMethod(page_members::kUndo, &WebPage::RunEditingCommand<EditCommand::kUndo>)
        .SetMethod(page_members::kRedo, &WebPage::RunEditingCommand<EditCommand::kRedo>)
        .SetMethod(page_members::kCut, &WebPage::RunEditingCommand<EditCommand::kCut>)
        .SetMethod(page_members::kCopy, &WebPage::RunEditingCommand<EditCommand::kCopy>)
        .SetMethod(page_members::kCenterSelection, &WebPage::RunEditingCommand<EditCommand::kCenterSelection>)
        .SetMethod(page_members::kPaste, &WebPage::RunEditingCommand<EditCommand::kPaste>)
        .SetMethod(page_members::kPasteAndMatchStyle, &WebPage::RunEditingCommand<EditCommand::kPasteAndMatchStyle>)
        .SetMethod(page_members::kDelete, &WebPage::RunEditingCommand<EditCommand::kDelete>)
        .SetMethod(page_members::kSelectAll, &WebPage::RunEditingCommand<EditCommand::kSelectAll>)
        .SetMethod(page_members::kUnselect, &WebPage::RunEditingCommand<EditCommand::kUnselect>)
        .SetMethod(page_members::kScrollToTop, &WebPage::RunEditingCommand<EditCommand::kScrollToTop>)
        .SetMethod(page_members::kScrollToBottom, &WebPage::RunEditingCommand<EditCommand::kScrollToBottom>)
        .SetMethod(page_members::kAdjustSelection, &WebPage::AdjustSelection)
        .SetMethod(page_members::kReplace, &WebPage::RunTextCommand<&content::WebContents::Replace>)
        .SetMethod(page_members::kReplaceMisspelling,
                   &WebPage::RunTextCommand<&content::WebContents::ReplaceMisspelling>)
        .SetMethod(page_members::kFindInPage, &WebPage::FindInPage)
        .SetMethod(page_members::kStopFindInPage, &WebPage::StopFindInPage)
        .SetMethod(page_members::kFocus, &WebPage::RunPageCommand)
        .SetMethod(page_members::kIsFocused, &WebPage::IsViewActive)
        .SetMethod(page_members::kSendInputEvent, &WebPage::SendInputEvent)
        .SetMethod(page_members::kBeginFrameSubscription, &WebPage::BeginFrameSubscription)
        .SetMethod(page_members::kEndFrameSubscription, &WebPage::EndFrameSubscription)
        .SetMethod(page_members::kStartDrag, &WebPage::StartDrag)
        .SetMethod(page_members::kAttachToEmbedder, &WebPage::AttachToEmbedder)
        .SetMethod(page_members::kRunFrameNodeCommand, &WebPage::RunFrameNodeCommand)
        .SetMethod(page_members::kIsOffscreen, &WebPage::IsOffscreen)
        .SetMethod(page_members::kStartPainting, &WebPage::StartPainting)
        .SetMethod(page_members::kStopPainting, &WebPage::StopPainting)
        .SetMethod(page_members::kIsPainting, &WebPage::IsPainting)
        .SetMethod(page_members::kSetFrameRate, &WebPage::SetFrameRate)
        .SetMethod(page_members::kGetFrameRate, &WebPage::GetFrameRate)
        .SetMethod(page_members::kInvalidate, &WebPage::Invalidate)
        .SetMethod(page_members::kSetZoomLevel, &WebPage::SetZoomLevel)
        .SetMethod(page_members::kGetZoomLevel, &WebPage::GetZoomLevel)
        .SetMethod(page_members::kSetZoomFactor, &WebPage::SetZoomFactor)
        .SetMethod(page_members::kGetZoomFactor, &WebPage::GetZoomFactor)
        .SetMethod(page_members::kGetType, &WebPage::GetPageTypeText)
        .SetMethod(page_members::kGetPreloadPaths, &WebPage::GetPreloadPaths)
        .SetMethod(page_members::kGetLastWebPreferences, &WebPage::GetLastWebPreferences)
        .SetMethod(page_members::kGetOwnerWindowObject, &WebPage::GetOwnerWindowObject)
        .SetMethod(page_members::kInspectServiceWorker, &WebPage::InspectServiceWorker)
        .SetMethod(page_members::kInspectSharedWorker, &WebPage::InspectSharedWorker)
        .SetMethod(page_members::kInspectSharedWorkerById, &WebPage::InspectSharedWorkerById)
        .SetMethod(page_members::kGetAllSharedWorkers, &WebPage::GetAllSharedWorkers)
        .SetMethod(page_members::kPrint, &WebPage::Print)
        .SetMethod(page_members::kPrintToPdf, &WebPage::PrintToPdf)
        .SetMethod(page_members::kSetNextChildPreferences, &WebPage::SetNextChildPreferences)
        .SetMethod(page_members::kAddDevToolsFileSystem, &WebPage::AddDevToolsFileSystem)
        .SetMethod(page_members::kRemoveDevToolsFileSystem, &WebPage::RemoveDevToolsFileSystem)
        .SetMethod(page_members::kDoNothing, &DoNothing)
        .SetMethod(page_members::kRunFramePointCommand, &WebPage::RunFramePointCommand)
        .SetMethod(page_members::kCapturePage, &WebPage::CapturePage)
        .SetMethod(page_members::kMoveToWindowOf, &WebPage::MoveToWindowOf)
        .SetMethod(page_members::kSetDevToolsPage, &WebPage::SetDevToolsPage)
        .SetMethod(page_members::kGetNativeViewHandle, &WebPage::GetNativeViewHandle)
        .SetMethod(page_members::kQueryPageState, &WebPage::QueryPageState)
        .SetMethod(page_members::kSetRendererPolicyText, &WebPage::SetRendererPolicyText)
        .SetMethod(page_members::kSetRendererPortRange, &WebPage::SetRendererPortRange)
        .SetMethod(page_members::kGetMediaSourceId, &WebPage::GetMediaSourceId)
        .SetMethod(page_members::kGetRendererPolicyText, &WebPage::GetRendererPolicyText)
        .SetMethod(page_members::kGetRendererPortRange, &WebPage::GetRendererPortRange)
        .SetMethod(page_members::kTakeHeapSnapshot, &WebPage::TakeHeapSnapshot)
        .SetMethod(page_members::kSetImageAnimationPolicy, &WebPage::SetImageAnimationPolicy)
        .SetMethod(page_members::kGetProcessMemoryInfo, &WebPage::GetProcessMemoryInfo)
        .SetProperty(page_members::kId, &WebPage::GetId)
        .SetProperty(page_members::kSession, &WebPage::GetSession)
        .SetProperty(page_members::kEmbedderPage, &WebPage::GetEmbedderPage)
        .SetProperty(page_members::kDevToolsPage, &WebPage::GetDevToolsPage)
        .SetProperty(page_members::kDebugger, &WebPage::GetDebugger)
        .SetProperty(page_members::kMainFrame, &WebPage::GetMainFrame)
        .SetProperty(page_members::kFrameProperty, &WebPage::GetFrameProperty)
        .SetMethod(page_members::kSetOwnerWindowFromScript, &WebPage::SetOwnerWindowFromScript)
        .Build();
    // Stored only after Build has finished the prototype, so later calls find a complete class.
    // Without this step each call would make a separate template, and objects of one would not
    // count as instances of another. The member numbers in the comments of this file follow the
    // chain above: the destroyed test is 0, kDestroy is 1 and kDoNothing is 98, so a method
    // inserted earlier in the chain shifts those after it. The editing members share one function
    // template, each fixed to its own EditCommand.
    data->SetFunctionTemplate(&kWrapperInfo, class_template);
  }
  // Needs an entered context. V8 returns the same function for repeated calls in one context and a
  // different one for another: two contexts in an isolate share the single template but get two
  // constructors. ToLocalChecked ends the process if V8 cannot create the function, so callers
  // never receive an empty handle.
  return class_template->GetFunction(isolate->GetCurrentContext()).ToLocalChecked();
}

}  // namespace api
