// File-dialog and message-box options from script dictionaries.

#include "src/browser/dialog/api/dialog_settings_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/ui/gfx/png_codec.h"
#include "src/browser/window/open_window_list.h"
#include "tests/src/browser/window/fake_platform_window.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

using ParentWindow = browser::FakePlatformWindow;

using DialogSettingsConverterTest = testing_support::BindingTest;

// Sets each key to something other than what an empty record would show where it can, such as
// showsTagField false, so a key that is not read is noticed.
TEST_F(DialogSettingsConverterTest, FileDialogOptions) {
  DialogSettings settings;
  ASSERT_TRUE(binding::ConvertFromScript(isolate(),
                                         Run("({ title: 'Open', message: 'Pick one', buttonLabel: 'Go', "
                                             "nameFieldLabel: 'Name', defaultPath: '/home/a', properties: 5, "
                                             "filters: [{ name: 'Images', extensions: ['png', 'jpg'] }], "
                                             "showsTagField: false, securityScopedBookmarks: true })")
                                             .ToLocalChecked(),
                                         &settings));
  EXPECT_EQ(settings.title, "Open");
  EXPECT_EQ(settings.message, "Pick one");
  EXPECT_EQ(settings.button_label, "Go");
  EXPECT_EQ(settings.name_field_label, "Name");
  EXPECT_EQ(settings.default_path.value(), "/home/a");
  EXPECT_EQ(settings.properties, 5);
  ASSERT_EQ(settings.filters.size(), 1u);
  EXPECT_EQ(settings.filters[0].name, "Images");
  EXPECT_EQ(settings.filters[0].extensions, (std::vector<std::string>{"png", "jpg"}));
  EXPECT_FALSE(settings.shows_tag_field);
  EXPECT_TRUE(settings.security_scoped_bookmarks);

  // Inherited keys count for the file dialog.
  DialogSettings inherited;
  // The created object has no keys of its own; the title sits on its prototype. Message boxes
  // differ here and read own keys only.
  ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run("Object.create({ title: 'From prototype' })").ToLocalChecked(),
                                         &inherited));
  EXPECT_EQ(inherited.title, "From prototype");

  // Anything that is not an object is refused by the return value, in contrast to a bad value
  // under a single key, which the conversion tolerates.
  for (const char* source : {"'options'", "null", "undefined", "7"}) {
    DialogSettings untouched;
    EXPECT_FALSE(binding::ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
  }
}

// A missing or null window clears the parent, while an object that is not a window leaves it. A
// well-formed list replaces the old filters instead of adding to them: two entries give 2, not 3,
// and an empty list gives 0. A malformed one leaves the count at 1.
TEST_F(DialogSettingsConverterTest, FileDialogParentAndFilters) {
  browser::OpenWindowList list;
  // Declared after the list it is registered with, so it is destroyed first.
  ParentWindow parent(&list);
  struct Case {
    const char* source;
    bool keeps_parent;
    size_t filters;  // the record started with one filter
  } cases[] = {
      {"({})", false, 1},  // no window key: no parent
      {"({ window: null })", false, 1},
      {"({ window: { id: 1 } })", true, 1},  // not a base window: the parent stays, the conversion succeeds
      {"({ filters: { name: 'One', extensions: ['a'] } })", false, 1},  // a single filter, not a list
      {"({ filters: [{ name: 'One', extensions: ['a'] }, { name: 'Two' }] })", false, 1},
      {"({ filters: [{ name: 'One', extensions: ['a', 2] }] })", false, 1},
      {"({ filters: [{ extensions: ['a'] }] })", false, 1},
      {"({ filters: [] })", false, 0},
      {"({ filters: [{ name: 'A', extensions: [] }, { name: 'B', extensions: ['b'] }] })", false, 2},
  };
  for (const Case& c : cases) {
    DialogSettings settings;
    // Starts each row with a parent and one filter, since on an empty record "kept" and "cleared"
    // would look the same.
    settings.parent_window = &parent;
    settings.filters = {{"Kept", {"k"}}};
    // Malformed filters and foreign window objects do not fail the conversion; only the fields
    // show what was accepted.
    ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &settings)) << c.source;
    EXPECT_EQ(settings.parent_window == &parent, c.keeps_parent) << c.source;
    EXPECT_EQ(settings.filters.size(), c.filters) << c.source;
  }
}

// The properties are read from scripts but not written back, so a round trip loses them.
TEST_F(DialogSettingsConverterTest, WrittenFileDialogOptionsLeaveOutTheProperties) {
  DialogSettings settings;
  settings.title = "Save";
  settings.default_path = base::FilePath("/tmp/out.txt");
  settings.filters = {{"Text", {"txt"}}};
  // Must not be 0, or the loss checked after reading back would not show.
  settings.properties = 12;
  SetGlobal("written", binding::ConvertToScript(isolate(), settings));
  // JSON.stringify lists keys in the order they were added, so this comparison also depends on the
  // order in which the converter writes them. Empty texts are written as empty strings and a
  // missing parent as null.
  EXPECT_EQ(RunToString("JSON.stringify(written)"),
            R"({"window":null,"title":"Save","message":"","buttonLabel":"","nameFieldLabel":"",)"
            R"("defaultPath":"/tmp/out.txt","filters":[{"name":"Text","extensions":["txt"]}],"showsTagField":true,)"
            R"("securityScopedBookmarks":false})");
  // Reading the written object back shows that its null window and empty texts are accepted as
  // input.
  DialogSettings read_back;
  ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run("written").ToLocalChecked(), &read_back));
  EXPECT_EQ(read_back.properties, 0);
  EXPECT_EQ(read_back.filters[0].extensions, (std::vector<std::string>{"txt"}));
}

// Covers the full set of keys first, then the fallbacks for the type and the id, then the parent
// window. The type is read from messageBoxType, a name that differs from its field.
TEST_F(DialogSettingsConverterTest, MessageBoxOptions) {
  MessageBoxSettings settings;
  ASSERT_TRUE(binding::ConvertFromScript(isolate(),
                                         Run("({ messageBoxType: 2, buttons: ['Yes', 'No'], id: 4, defaultId: 0, "
                                             "cancelId: 1, title: 'T', message: 'M', detail: 'D', "
                                             "checkboxLabel: 'Again?', noLink: true, checkboxChecked: true, "
                                             "textWidth: 300 })")
                                             .ToLocalChecked(),
                                         &settings));
  EXPECT_EQ(settings.type, 2);
  EXPECT_EQ(settings.buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(settings.id, 4);
  EXPECT_EQ(settings.default_id, 0);
  EXPECT_EQ(settings.cancel_id, 1);
  // The four texts are all different, so one comparison of the joined string also catches two
  // fields being swapped.
  EXPECT_EQ(settings.title + settings.message + settings.detail + settings.checkbox_label, "TMDAgain?");
  EXPECT_TRUE(settings.no_link);
  EXPECT_TRUE(settings.checkbox_checked);
  EXPECT_EQ(settings.text_width, 300);

  struct Case {
    const char* source;
    int32_t type;
    bool has_id;
  } cases[] = {
      {"({ buttons: ['OK'] })", 0, false},  // no type: 0, whatever the record held
      {"({ messageBoxType: 'warning' })", 0, false},
      {"({ messageBoxType: 3, id: '5' })", 3, false},             // an id that is not a number stays unset
      {"Object.create({ messageBoxType: 3, id: 5 })", 0, false},  // own keys only
  };
  for (const Case& c : cases) {
    MessageBoxSettings box;
    // The 9 makes the fallback visible: a missing or non-numeric type must overwrite it with 0,
    // not leave it. In the last row both keys are inherited, so the type is 0 and the id stays
    // unset.
    box.type = 9;
    ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &box)) << c.source;
    EXPECT_EQ(box.type, c.type) << c.source;
    EXPECT_EQ(box.id.has_value(), c.has_id) << c.source;
  }
  browser::OpenWindowList list;
  ParentWindow parent(&list);
  MessageBoxSettings with_parent;
  with_parent.parent_window = &parent;
  // Both conversions use the same record, and the order matters: the plain object must leave the
  // parent in place so that the null afterwards has something to clear.
  ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run("({ window: {} })").ToLocalChecked(), &with_parent));
  EXPECT_EQ(with_parent.parent_window, &parent);
  ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run("({ window: null })").ToLocalChecked(), &with_parent));
  EXPECT_EQ(with_parent.parent_window, nullptr);
  MessageBoxSettings refused;
  EXPECT_FALSE(binding::ConvertFromScript(isolate(), Run("'box'").ToLocalChecked(), &refused));
}

// An icon given as a path is loaded from the file. A value that yields no image neither fails the
// conversion nor clears the icon already held.
TEST_F(DialogSettingsConverterTest, MessageBoxIconFromAPathOrKeptWhenItLoadsNothing) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // Width and height differ, so the width of 4 checked later cannot be the height by mistake.
  std::optional<gfx::Bitmap> pixels =
      gfx::Bitmap::Allocate(4, 2, gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied);
  ASSERT_TRUE(pixels);
  std::optional<std::vector<uint8_t>> png = gfx::PngCodec::Encode(*pixels);
  ASSERT_TRUE(png);
  const base::FilePath icon = dir.GetPath().Append("icon.png");
  ASSERT_TRUE(base::WriteFile(icon, std::string(png->begin(), png->end())));
  // Passing the path as a global lets the scripts use it without quoting it in their source, and
  // lets one of them append to it to name a file that does not exist.
  SetGlobal("icon", gin::StringToV8(isolate(), icon.value()));

  MessageBoxSettings settings;
  ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run("({ icon })").ToLocalChecked(), &settings));
  // Must hold before the first representation is indexed below.
  ASSERT_EQ(settings.icon.image_reps().size(), 1u);
  EXPECT_EQ(settings.icon.image_reps()[0].bitmap().width(), 4u);
  // The record keeps the icon loaded above, so a count of 1 after a missing file, a number or an
  // absent key means that icon was retained.
  for (const char* kept : {"({ icon: icon + '.missing' })", "({ icon: 7 })", "({})"}) {
    ASSERT_TRUE(binding::ConvertFromScript(isolate(), Run(kept).ToLocalChecked(), &settings)) << kept;
    EXPECT_EQ(settings.icon.image_reps().size(), 1u) << kept;
  }
}

}  // namespace
}  // namespace api
