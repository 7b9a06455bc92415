/*
 * Exposes the engine's native theme to scripts as an event emitter with theme properties. A write
 * to themeSource goes to both the UI theme and the web theme, while reads of it come from the UI
 * theme. The object observes the UI theme only; each update it hears of is posted to the UI thread
 * and emitted there as an event. Module initialization creates the object and exports its wrapper.
 */
#include "src/browser/system/api/native_theme.h"

#include <array>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "src/binding/event_emission.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/function_template.h"
#include "src/binding/lookup_enum_by_name.h"
#include "src/binding/module_exports.h"
#include "src/browser/ui_thread_task_runner.h"

namespace binding {

template <>
struct Converter<ui::NativeTheme::ThemeSource> {
  // Exactly the three texts: letter case counts.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, ui::NativeTheme::ThemeSource* out) {
    using ThemeSource = ui::NativeTheme::ThemeSource;
    // The names are the script-facing texts and the numbers the engine's enum values, so a
    // script's text converts directly to a ThemeSource.
    static constexpr std::array<EnumNameEntry, 3> kSources{{
        EnumName(api::kThemeSourceDark, static_cast<int32_t>(ThemeSource::kForcedDark)),
        EnumName(api::kThemeSourceLight, static_cast<int32_t>(ThemeSource::kForcedLight)),
        EnumName(api::kThemeSourceSystem, static_cast<int32_t>(ThemeSource::kSystem)),
    }};
    // The build stops when the table is out of name order, so a new entry has to go in at its
    // sorted place.
    static_assert(IsSortedByName(kSources));
    return LookupEnumByName(isolate, value, kSources, out);
  }
};

}  // namespace binding

namespace api {

namespace {

// Sets the source, then tells the theme's observers when that flipped its dark-colours answer.
void WriteSourceInto(ui::NativeTheme* theme, ui::NativeTheme::ThemeSource source) {
  // Taken before the write, since the old answer cannot be had afterwards. If the theme answers
  // true both before and after, its observers hear nothing, even though the source changed.
  const bool dark_before = theme->ShouldUseDarkColors();
  theme->set_theme_source(source);
  if (theme->ShouldUseDarkColors() != dark_before) theme->NotifyObservers();
}

}  // namespace

gin::WrapperInfo NativeTheme::kWrapperInfo;

// static
NativeTheme* NativeTheme::Create(v8::Isolate* isolate) {
  // Deleted by hand only if no wrapper can be made; the destructor then also takes back the
  // observer registration made in the constructor.
  auto* theme = new NativeTheme(isolate);
  v8::Local<v8::Object> wrapper;
  if (!theme->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete theme;
    return nullptr;
  }
  return theme;
}

NativeTheme::NativeTheme(v8::Isolate* isolate)
    : isolate_(isolate),
      ui_theme_(ui::NativeTheme::GetInstanceForNativeUi()),
      web_theme_(ui::NativeTheme::GetInstanceForWeb()) {
  DCHECK_ON_MAIN_THREAD();
  // Only the UI theme is observed, so a change in the web theme alone does not reach this object
  // through this registration.
  ui_theme_->AddObserver(this);
}

NativeTheme::~NativeTheme() {
  DCHECK_ON_MAIN_THREAD();
  // Must happen before the object goes, or the theme would keep notifying a destroyed observer.
  ui_theme_->RemoveObserver(this);
  ui_theme_ = nullptr;
  web_theme_ = nullptr;
}

std::string_view NativeTheme::ReadThemeSource() const {
  // The UI theme can answer for both, because WriteThemeSource gives the two the same source.
  switch (ui_theme_->theme_source()) {
    case static_cast<int32_t>(ui::NativeTheme::ThemeSource::kForcedDark):
      return kThemeSourceDark;
    case static_cast<int32_t>(ui::NativeTheme::ThemeSource::kForcedLight):
      return kThemeSourceLight;
    // Any value other than the two forced ones reads as the system source, so a script gets one of
    // the three texts in every case.
    default:
      return kThemeSourceSystem;
  }
}

void NativeTheme::WriteThemeSource(ui::NativeTheme::ThemeSource source) {
  // Each theme compares its own answers before and after, so one may notify its observers while
  // the other stays silent.
  WriteSourceInto(ui_theme_, source);
  WriteSourceInto(web_theme_, source);
}

void NativeTheme::OnNativeThemeUpdated(ui::NativeTheme* /*observed_theme*/) {
  // A script's write to themeSource can lead here synchronously through NotifyObservers. Posting
  // lets that write finish before the event's listeners run, and the weak pointer drops the event
  // if the object has gone by then.
  browser::GetUIThreadTaskRunner()->PostTask(base::BindOnce(&NativeTheme::EmitUpdated, weak_factory_.GetWeakPtr()));
}

void NativeTheme::EmitUpdated() {
  binding::EmitPreventableEventInWrapperContext(isolate_, this, kNativeThemeUpdatedEvent);
}

gin::ObjectTemplateBuilder NativeTheme::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  const char* type_name = GetTypeName();
  auto member = [isolate, type_name](auto method) {
    return binding::CreateMemberFunctionTemplate(isolate, method, type_name);
  };
  // An empty template handle in the setter's place means the property has no setter; of the
  // properties below, only themeSource can be written.
  const v8::Local<v8::FunctionTemplate> read_only;
  return binding::GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, type_name)
      .SetProperty("shouldUseDarkColors", member(&NativeTheme::IsDark), read_only)
      .SetProperty("themeSource", member(&NativeTheme::ReadThemeSource), member(&NativeTheme::WriteThemeSource))
      .SetProperty(kReducedTransparencyProperty, member(&NativeTheme::PrefersReducedTransparency), read_only)
      .SetProperty(kIncreasedContrastProperty, member(&NativeTheme::ShouldUseIncreasedContrast), read_only)
      .SetProperty("inForcedColorsMode", member(&NativeTheme::InForcedColorsMode), read_only)
      .SetProperty(kInvertedColorsProperty, member(&NativeTheme::PrefersInvertedColors), read_only);
}

void InitializeNativeThemeModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                 v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  NativeTheme* theme = NativeTheme::Create(isolate);
  v8::Local<v8::Object> wrapper;
  // The null test guards the GetWrapper call, as Create returns null on failure. A module without
  // its object cannot be used, so the process stops.
  CHECK(theme && theme->GetWrapper(isolate).ToLocal(&wrapper)) << "the native-theme object has no wrapper";
  binding::ModuleExports(exports, context).Set(kNativeThemeExportName, wrapper.As<v8::Value>());
}

}  // namespace api
