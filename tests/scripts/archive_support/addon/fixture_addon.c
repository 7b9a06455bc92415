// A native add-on for the archive tests: it only proves that it was loaded, by the path it was loaded from.
#include <node_api.h>

static napi_value Loaded(napi_env env, napi_callback_info info) {
  napi_value result;
  napi_get_boolean(env, true, &result);
  return result;
}

NAPI_MODULE_INIT() {
  napi_value loaded;
  napi_create_function(env, "loaded", NAPI_AUTO_LENGTH, Loaded, NULL, &loaded);
  napi_set_named_property(env, exports, "loaded", loaded);
  return exports;
}
