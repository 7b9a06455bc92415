/*
 * Connects a script menu object with the native menu model it owns. Scripts build the model
 * through the put methods, whose indexes are checked first, and inspect it through the read
 * methods. In the other direction the model asks this object about a command, and the question is
 * passed on to a method of the script wrapper, so the state of a command lives in script and not
 * here. Nested menus form a tree: a parent holds its children's wrappers, a child knows its parent
 * weakly, and a change anywhere is announced at the root.
 */
#include "src/browser/menu/api/menu.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/gin/converter.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/ui/accelerators/shortcut_text.h"
#include "engine/ui/menus/menu_runner.h"
#include "src/binding/accelerator_converter.h"
#include "src/binding/class_constructor.h"
#include "src/binding/closure_converter.h"
#include "src/binding/context_menu_converter.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/event_flags_object.h"
#include "src/binding/module_exports.h"
#include "src/binding/prototype_builder.h"
#include "src/binding/wrapper_context_scope.h"
#include "src/browser/menu/win/menu_win.h"
#include "src/browser/window/api/top_level_window.h"
#include "src/common/api/native_image.h"

namespace api {

namespace {

// The script methods that answer the model's questions (lib/browser/api/menu.js).
constexpr char kQueryChecked[] = "queryChecked";
// These names are a contract with the script side: a method renamed there without its constant
// here is no longer found, and the command then counts as disabled or hidden.
constexpr char kQueryEnabled[] = "queryEnabled";
constexpr char kQueryVisible[] = "queryVisible";
constexpr char kQueryPresenterHint[] = "queryPresenterHint";
constexpr char kQueryAccelerator[] = "queryAccelerator";
constexpr char kQueryAcceleratorWanted[] = "queryAcceleratorWanted";
constexpr char kPerformCommand[] = "performCommand";
constexpr char kOnMenuSignal[] = "onMenuSignal";

// Whether `root`'s tree holds `wanted` (the trees are acyclic: putNested refuses what would close a loop).
bool TreeHolds(const browser::MenuItemModel* root, const browser::MenuItemModel* wanted) {
  if (root == wanted) return true;
  for (size_t index = 0; index < root->GetItemCount(); ++index) {
    if (root->GetTypeAt(index) == ui::SimpleMenuModel::ItemType::kSubmenu &&
        TreeHolds(root->NestedModelAt(index), wanted)) {
      return true;
    }
  }
  return false;
}

}  // namespace

gin::WrapperInfo Menu::kWrapperInfo;

// static
v8::Local<v8::FunctionTemplate> Menu::GetClassTemplate(v8::Isolate* isolate) {
  // One template per isolate, kept under the address of kWrapperInfo. Later calls return the
  // stored one, so the class has a single identity and its instances share one prototype.
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> class_template = data->GetFunctionTemplate(&kWrapperInfo);
  if (!class_template.IsEmpty()) return class_template;
  class_template = binding::CreateClassConstructorTemplate(isolate, base::BindRepeating(&browser::MenuWin::New));
  class_template->Inherit(binding::GetEventEmitterTemplate(isolate));
  class_template->SetClassName(gin::StringToSymbol(isolate, kCommandMenuClassName));
  binding::PrototypeBuilder(isolate, class_template->PrototypeTemplate(), kCommandMenuClassName)
      .SetMethod("putCommand", &Menu::PutCommand)
      .SetMethod("putToggle", &Menu::PutToggle)
      .SetMethod("putChoice", &Menu::PutChoice)
      .SetMethod("putDivider", &Menu::PutDivider)
      .SetMethod("putNested", &Menu::PutNested)
      .SetMethod("putImage", &Menu::PutImage)
      .SetMethod("putRemark", &Menu::PutRemark)
      .SetMethod("putNote", &Menu::PutNote)
      .SetMethod("putTag", &Menu::PutTag)
      .SetMethod("removeAll", &Menu::RemoveAll)
      .SetMethod("locateCommand", &Menu::LocateCommand)
      .SetMethod("countEntries", &Menu::CountEntries)
      .SetMethod("readCommand", &Menu::ReadCommand)
      .SetMethod("readLabel", &Menu::ReadLabel)
      .SetMethod("readRemark", &Menu::ReadRemark)
      .SetMethod("readNote", &Menu::ReadNote)
      .SetMethod("readChecked", &Menu::ReadChecked)
      .SetMethod("readEnabled", &Menu::ReadEnabled)
      .SetMethod("readPresenterHint", &Menu::ReadPresenterHint)
      .SetMethod("readVisible", &Menu::ReadVisible)
      .SetMethod("presentIn", &Menu::PresentIn)
      .SetMethod("dismissIn", &Menu::DismissIn)
      .SetMethod("readShortcutText", &Menu::ReadShortcutText)
      .Build();
  data->SetFunctionTemplate(&kWrapperInfo, class_template);
  return class_template;
}

// The menu gives itself to its model twice, as the constructor's argument and as an observer. The
// observer entry has to be taken back in the destructor.
Menu::Menu() : model_(this) { model_.AddObserver(this); }

Menu::~Menu() {
  // The runner drops the model while it is still whole, and the observer entry goes before the
  // model is destroyed with the other fields. ReleaseNested then clears the children's links to
  // this menu.
  ui::MenuRunner::ForgetModel(&model_);
  model_.RemoveObserver(this);
  ReleaseNested();
  parent_.reset();
  pin_.Reset();
}

std::u16string Menu::ReadShortcutTextAt(size_t index) const {
  ui::Accelerator accelerator;
  // The result is not tested: when script names no accelerator, the default-constructed one is
  // turned into text.
  model_.QueryAcceleratorAt(index, /*use_default=*/true, &accelerator);
  return ui::GetShortcutText(accelerator);
}

// Wraps `callback` so that the menu's wrapper cannot be collected until it has run; the strong
// handle travels inside the returned closure. Without an isolate or a wrapper the result is a
// closure that does nothing, and `callback` is dropped unrun.
base::OnceClosure Menu::KeepAliveUntil(base::OnceClosure callback) {
  v8::Isolate* isolate = this->isolate();
  if (!isolate) return base::DoNothing();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (wrapper.IsEmpty()) return base::DoNothing();
  auto hold = std::make_unique<v8::Global<v8::Object>>(isolate, wrapper);
  return base::BindOnce(
      [](std::unique_ptr<v8::Global<v8::Object>> hold, base::OnceClosure callback) {
        // The handle is released only after the callback, which may still use the menu.
        std::move(callback).Run();
        hold.reset();
      },
      std::move(hold), std::move(callback));
}

bool Menu::CheckIndex(binding::ErrorRaiser errors, int32_t index, bool for_insertion) const {
  const size_t count = model_.GetItemCount();
  // Insertion allows one position more than reading, the end of the menu. With 3 entries, 0 to 3
  // are valid for a put of a new entry but only 0 to 2 for an existing one; -1 fails in both
  // cases, before the cast could make it a huge number.
  if (index >= 0 && (static_cast<size_t>(index) < count || (for_insertion && static_cast<size_t>(index) == count))) {
    return true;
  }
  errors.ThrowRangeError("Index " + std::to_string(index) + " is out of range");
  return false;
}

// The pattern of the inserting methods: a bad index throws and leaves the model untouched, and a
// successful insertion is announced to the root of the tree.
void Menu::PutCommand(binding::ErrorRaiser errors, int32_t index, int32_t command_id, const std::u16string& label) {
  if (!CheckIndex(errors, index, /*for_insertion=*/true)) return;
  model_.InsertItemAt(index, command_id, label);
  NotifyTreeChanged();
}

void Menu::PutToggle(binding::ErrorRaiser errors, int32_t index, int32_t command_id, const std::u16string& label) {
  if (!CheckIndex(errors, index, /*for_insertion=*/true)) return;
  model_.InsertCheckItemAt(index, command_id, label);
  NotifyTreeChanged();
}

void Menu::PutChoice(binding::ErrorRaiser errors, int32_t index, int32_t command_id, const std::u16string& label,
                     int32_t group_id) {
  if (!CheckIndex(errors, index, /*for_insertion=*/true)) return;
  model_.InsertRadioItemAt(index, command_id, label, group_id);
  NotifyTreeChanged();
}

void Menu::PutDivider(binding::ErrorRaiser errors, int32_t index) {
  if (!CheckIndex(errors, index, /*for_insertion=*/true)) return;
  model_.InsertSeparatorAt(index, ui::SimpleMenuModel::kNormalSeparator);
  NotifyTreeChanged();
}

void Menu::PutNested(binding::ErrorRaiser errors, int32_t index, int32_t command_id, const std::u16string& label,
                     Menu* menu) {
  if (!CheckIndex(errors, index, /*for_insertion=*/true)) return;
  // Asks whether the menu to be nested already contains this one. If B holds A, putting B into A
  // finds A in B's tree and throws; putting a menu into itself is caught by the first comparison.
  // The test comes before any link is made, so a refusal changes nothing.
  if (TreeHolds(&menu->model_, &model_)) return errors.ThrowError(kNestedCycleMessage);
  menu->parent_ = weak_factory_.GetWeakPtr();
  // The model receives a bare pointer to the child's model, so the child must live as long as the
  // entry does. The strong handle to its wrapper ensures that, and the weak pointer lets
  // ReleaseNested reach the object if it still exists.
  nested_.push_back({v8::Global<v8::Object>(isolate(), menu->GetWrapper()), menu->weak_factory_.GetWeakPtr()});
  model_.InsertSubMenuAt(index, command_id, label, &menu->model_);
  NotifyTreeChanged();
}

// Takes the raw arguments, unlike its neighbours, because the image is converted by hand. The
// value is only peeked at, so it has to be skipped explicitly once the conversion succeeds.
void Menu::PutImage(binding::CallArguments* args) {
  int32_t index = 0;
  if (!args->GetNext(&index)) return args->ThrowError();
  binding::ErrorRaiser errors(args->isolate());
  if (!CheckIndex(errors, index)) return;
  NativeImage* image = nullptr;
  if (!NativeImage::FromScriptValue(args->isolate(), args->PeekNext(), &image, NativeImage::kSilentOnFailure)) {
    return args->SkipAndThrowError();
  }
  args->Skip();
  model_.SetIcon(index, image->GetToolkitImage());
}

void Menu::PutRemark(binding::ErrorRaiser errors, int32_t index, const std::u16string& text) {
  if (CheckIndex(errors, index)) model_.SetRemarkAt(index, text);
}

void Menu::PutNote(binding::ErrorRaiser errors, int32_t index, const std::u16string& text) {
  if (CheckIndex(errors, index)) model_.SetNoteAt(index, text);
}

void Menu::PutTag(binding::ErrorRaiser errors, int32_t index, const std::u16string& text) {
  if (CheckIndex(errors, index)) model_.SetTagAt(index, text);
}

void Menu::RemoveAll() {
  // The entries go first: they point at the children's models, which may be collected as soon as
  // ReleaseNested drops their handles.
  model_.Clear();
  ReleaseNested();
  NotifyTreeChanged();
}

void Menu::ReleaseNested() {
  for (Nested& nested : nested_) {
    // A child may have been put into another menu since, which made that one its parent. If C was
    // put into A and then into B, releasing A's children leaves C's link to B alone.
    if (nested.menu && nested.menu->parent_.get() == this) nested.menu->parent_.reset();
  }
  nested_.clear();
}

void Menu::NotifyTreeChanged() {
  // Climbs the parent links to the top: a change in C, nested in B, nested in A, is announced by
  // A's model. A menu without a parent announces it itself.
  Menu* root = this;
  while (root->parent_) root = root->parent_.get();
  root->model_.NotifyTreeChanged();
}

int32_t Menu::LocateCommand(int32_t command_id) const {
  std::optional<size_t> index = model_.GetIndexOfCommandId(command_id);
  // -1 tells script that no entry has this command; an index is never negative.
  return index ? static_cast<int32_t>(*index) : -1;
}

int32_t Menu::CountEntries() const { return static_cast<int32_t>(model_.GetItemCount()); }

int32_t Menu::ReadCommand(binding::ErrorRaiser errors, int32_t index) const {
  // The 0 is only a filler for the return type, as CheckIndex has already thrown and the script
  // sees the RangeError. The other read methods return an empty text or false in the same way.
  return CheckIndex(errors, index) ? model_.GetCommandIdAt(index) : 0;
}

std::u16string Menu::ReadLabel(binding::ErrorRaiser errors, int32_t index) const {
  return CheckIndex(errors, index) ? model_.GetLabelAt(index) : std::u16string();
}

std::u16string Menu::ReadRemark(binding::ErrorRaiser errors, int32_t index) const {
  return CheckIndex(errors, index) ? model_.GetRemarkAt(index) : std::u16string();
}

std::u16string Menu::ReadNote(binding::ErrorRaiser errors, int32_t index) const {
  return CheckIndex(errors, index) ? model_.GetNoteAt(index) : std::u16string();
}

bool Menu::ReadChecked(binding::ErrorRaiser errors, int32_t index) const {
  return CheckIndex(errors, index) && model_.IsItemCheckedAt(index);
}

bool Menu::ReadEnabled(binding::ErrorRaiser errors, int32_t index) const {
  return CheckIndex(errors, index) && model_.IsEnabledAt(index);
}

bool Menu::ReadPresenterHint(binding::ErrorRaiser errors, int32_t index) const {
  return CheckIndex(errors, index) && model_.PresenterHintAt(index);
}

bool Menu::ReadVisible(binding::ErrorRaiser errors, int32_t index) const {
  return CheckIndex(errors, index) && model_.IsVisibleAt(index);
}

std::u16string Menu::ReadShortcutText(binding::ErrorRaiser errors, int32_t index) const {
  return CheckIndex(errors, index) ? ReadShortcutTextAt(index) : std::u16string();
}

// Calls a method on the script wrapper. The callers enter a WrapperContextScope first, since the
// local handles made for the arguments and the answer need an open scope. An empty result means
// that there was no wrapper or that the call gave no value.
v8::Local<v8::Value> Menu::Ask(const char* name, std::vector<v8::Local<v8::Value>> arguments) const {
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (wrapper.IsEmpty()) return {};
  return binding::CallMethodWithArgs(isolate(), wrapper, name, arguments.data(), static_cast<int>(arguments.size()));
}

// No isolate, no enterable context, or an answer that does not convert to a boolean all count as
// false. A menu whose script side is gone therefore shows its commands as unchecked, disabled and
// hidden.
bool Menu::AskBoolean(const char* name, int command_id) const {
  if (!isolate()) return false;
  binding::WrapperContextScope scope(isolate(), this);
  if (!scope.entered()) return false;
  v8::Local<v8::Value> answer = Ask(name, {gin::ConvertToV8(isolate(), command_id)});
  bool result = false;
  return gin::ConvertFromV8(isolate(), answer, &result) && result;
}

// Nothing is cached: each question calls into script again, so a change made there takes effect at
// the next query without touching the model.
bool Menu::IsCommandIdChecked(int command_id) const { return AskBoolean(kQueryChecked, command_id); }
bool Menu::IsCommandIdEnabled(int command_id) const { return AskBoolean(kQueryEnabled, command_id); }
bool Menu::IsCommandIdVisible(int command_id) const { return AskBoolean(kQueryVisible, command_id); }
bool Menu::QueryPresenterHint(int command_id) const { return AskBoolean(kQueryPresenterHint, command_id); }
bool Menu::IsAcceleratorWanted(int command_id) const { return AskBoolean(kQueryAcceleratorWanted, command_id); }

bool Menu::QueryAccelerator(int command_id, bool use_default, ui::Accelerator* accelerator) const {
  if (!isolate()) return false;
  binding::WrapperContextScope scope(isolate(), this);
  if (!scope.entered()) return false;
  v8::Local<v8::Value> answer =
      Ask(kQueryAccelerator, {gin::ConvertToV8(isolate(), command_id), gin::ConvertToV8(isolate(), use_default)});
  // `accelerator` may be relied on only when this returns true.
  return !answer.IsEmpty() && binding::Converter<ui::Accelerator>::FromScript(isolate(), answer, accelerator);
}

void Menu::ExecuteCommand(int command_id, int event_flags) {
  if (!isolate()) return;
  binding::WrapperContextScope scope(isolate(), this);
  if (!scope.entered()) return;
  // The event flags come first and the command id second, the reverse of this method's own
  // parameters; the script method depends on that order.
  Ask(kPerformCommand,
      {binding::CreateEventFlagsObject(isolate(), event_flags), gin::ConvertToV8(isolate(), command_id)});
}

void Menu::OnMenuWillShow() {
  if (!isolate()) return;
  binding::WrapperContextScope scope(isolate(), this);
  if (scope.entered()) Ask(kOnMenuSignal, {});
}

void Menu::OnModelWillShow() {
  if (!isolate()) return;
  binding::WrapperContextScope scope(isolate(), this);
  if (scope.wrapper().IsEmpty()) return;
  // Pinned before the event goes out, so the menu cannot be collected while it is open, even if
  // its listeners drop their last reference to it.
  pin_.Reset(isolate(), scope.wrapper());
  binding::EmitPreventableEventInWrapperContext(isolate(), this, kMenuOpeningEvent);
}

void Menu::OnModelWillClose() {
  // Released before the isolate is tested, so the pin goes even when no event can be sent any
  // more.
  pin_.Reset();
  if (!isolate()) return;
  binding::EmitPreventableEventInWrapperContext(isolate(), this, kMenuClosingEvent);
}

void InitializeMenuModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                          v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Exports the constructor made from the cached template. ToLocalChecked ends the process if the
  // function cannot be created, as the module would be useless without its class.
  binding::ModuleExports(exports, context)
      .Set(kCommandMenuClassName,
           Menu::GetClassTemplate(isolate)->GetFunction(context).ToLocalChecked().As<v8::Value>());
}

}  // namespace api
