#pragma once

// One frame of the renderer: its place in the frame tree, its identity towards the main process, its
// document with its URL and origin, and its script contexts.
//
// Frames are made and destroyed by the process's FrameTree, which owns them; a frame's links (parent,
// children, siblings, opener, top) are plain pointers kept true by the tree. A frame starts on an initial
// empty document ("about:blank", an opaque origin). CommitDocument replaces the document: every context is
// released (with its notices, the main world first), the new document installed, then the observers hear
// DidClearWindowObject.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/observer_list.h"
#include "engine/net/origin.h"
#include "engine/net/url.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/begin_frame_source.h"
#include "engine/renderer/web/cookie_jar_client.h"
#include "engine/renderer/web/document_canvases.h"
#include "engine/renderer/web/document_plugins.h"
#include "engine/renderer/web/document_subresources.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_layout.h"
#include "engine/renderer/web/frame_observer.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_execution.h"
#include "engine/renderer/web/spell_check_panel_client.h"
#include "engine/renderer/web/storage_access_client.h"
#include "engine/renderer/web/storage_area.h"
#include "engine/renderer/web/style_sheets.h"
#include "engine/renderer/web/subresource_loader.h"
#include "engine/renderer/web/text_check_client.h"
#include "engine/renderer/web/text_check_requests.h"
#include "engine/renderer/web/web_socket_channels.h"

namespace web {

class FrameTree;

// The part of the page's engine settings the runtime's renderer reads back, as the main process wrote it for
// the frame's page: the embedder's eleven bytes, in their order.
struct FrameSettings {
  bool context_isolation = false;
  bool is_web_view = false;
  bool embedder_window_hidden = false;
  bool offscreen = false;
  bool script_runtime_in_page = false;
  bool script_runtime_in_workers = false;
  bool script_runtime_in_sub_frames = false;
  bool frame_companion = false;
  bool plugins = false;
  bool embedder_reserved = false;
  bool embedded_view_element = false;
};

class Frame {
 public:
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  ~Frame();

  // Unique in the process; given by the main process, which also numbers the frame's node in its own tree.
  int routing_id() const { return routing_id_; }
  int frame_tree_node_id() const { return frame_tree_node_id_; }

  // The tree that owns the frame.
  FrameTree& tree() const { return *tree_; }
  Frame* parent() const { return parent_; }
  Frame* first_child() const { return first_child_; }
  Frame* next_sibling() const { return next_sibling_; }
  Frame* previous_sibling_for_testing() const { return previous_sibling_; }
  Frame* opener() const { return opener_; }
  Frame* top();
  // The iframe element of the parent's document that holds this frame; null for a top frame.
  dom::Node* owner_element() const { return owner_element_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  // Frames are local; a test may mark one remote, as if it lived in another process.
  bool is_local() const { return is_local_; }
  void MarkRemoteForTesting() { is_local_ = false; }

  const net::Url& url() const { return url_; }
  const net::Origin& origin() const { return origin_; }
  bool shows_initial_empty_document() const { return shows_initial_empty_document_; }
  dom::Document& document() { return *document_; }
  FrameScriptContexts& script_contexts() { return script_contexts_; }
  // Null until set; the client outlives the frame.
  FrameClient* client() const { return client_; }
  void set_client(FrameClient* client) { client_ = client; }

  // Observers hear the frame's notices, its contexts' among them, in the order they were added.
  void AddObserver(FrameObserver* observer);
  void RemoveObserver(FrameObserver* observer);
  // An observer that lives as long as the frame: deleted after the frame-destroyed notice.
  void AddOwnedObserver(std::unique_ptr<FrameObserver> observer);

  // The options of the last script-execution request (script_execution.h), for tests.
  const ScriptExecutionOptions& last_script_execution_options() const { return last_script_execution_options_; }
  void set_last_script_execution_options(const ScriptExecutionOptions& options) {
    last_script_execution_options_ = options;
  }
  // The element of the current document that has the focus; null for none (a test sets it: there is no input).
  dom::Node* focused_element() const { return focused_element_; }
  void set_focused_element(dom::Node* element) { focused_element_ = element; }
  // The element of the current document the mouse was last pressed on, until it is released (user_input_events.h).
  dom::Node* pressed_element() const { return pressed_element_; }
  // The element the mouse was last over (user_input_events.h).
  dom::Node* hovered_element() const { return hovered_element_; }
  void set_hovered_element(dom::Node* element) { hovered_element_ = element; }
  // The classic script element whose script runs now (document.currentScript); null between scripts.
  dom::Node* current_script() const { return current_script_; }
  void set_current_script(dom::Node* element) { current_script_ = element; }
  void set_pressed_element(dom::Node* element) { pressed_element_ = element; }
  // The frame widget's input method: commits `text` into the focused text field (an input or a text area,
  // whose value it extends); nothing without one.
  void CommitTextToFocusedField(std::string_view text);
  // Tell the observers (form_input.h delivers the user's focus changes).
  void NotifyFocusedElementChanged(dom::Node* element);
  void NotifyFocusChangeCompleted();
  void NotifyMeaningfulLayout(FrameObserver::MeaningfulLayout layout);
  // Whether the document's body holds an element or text that is not white space.
  bool DocumentHasContent() const;

  // The state the engine keeps for the document's form controls, and the client that hears what the user does
  // to them (null for none; it outlives its setting).
  FormControlStates& form_controls() { return form_controls_; }
  AutofillClient* autofill_client() const { return autofill_client_; }
  void set_autofill_client(AutofillClient* client) { autofill_client_ = client; }
  // Whether the frame is delivering a user's action now.
  bool is_processing_user_gesture() const { return user_gesture_depth_ > 0; }
  class UserGestureScope {
   public:
    explicit UserGestureScope(Frame& frame) : frame_(frame) { ++frame_.user_gesture_depth_; }
    UserGestureScope(const UserGestureScope&) = delete;
    UserGestureScope& operator=(const UserGestureScope&) = delete;
    ~UserGestureScope() { --frame_.user_gesture_depth_; }

   private:
    Frame& frame_;
  };

  // The spelling of the frame's text: the client the engine asks (null for none; whoever sets one clears it
  // before it goes), the spelling panel's client, and what was asked so far for the current document.
  TextCheckClient* text_check_client() const { return text_check_client_; }
  void set_text_check_client(TextCheckClient* client) { text_check_client_ = client; }
  SpellCheckPanelClient* spell_check_panel_client() const { return spell_check_panel_client_; }
  void set_spell_check_panel_client(SpellCheckPanelClient* client) { spell_check_panel_client_ = client; }
  // The engine checks `text` of the frame through its text-check client (text_checks() keeps the outcome).
  void RequestTextCheck(std::u16string text) { text_checks_.Request(text_check_client_, std::move(text)); }
  const TextCheckRequests& text_checks() const { return text_checks_; }

  // What the engine asks before the frame's scripts reach a storage (null for none; whoever sets one clears it
  // before it goes), and, on a top frame, its page's session storage.
  StorageAccessClient* storage_access_client() const { return storage_access_client_; }
  void set_storage_access_client(StorageAccessClient* client) { storage_access_client_ = client; }
  // What document.cookie reads and sets (null for none; whoever sets one clears it before it goes).
  CookieJarClient* cookie_jar_client() const { return cookie_jar_client_; }
  void set_cookie_jar_client(CookieJarClient* client) { cookie_jar_client_ = client; }
  StorageAreaMap& session_storage_areas() { return session_storage_areas_; }

  const FrameSettings& settings() const { return settings_; }
  void set_settings(const FrameSettings& settings) { settings_ = settings; }

  // The style sheets inserted into the current document, and its plug-ins.
  InsertedStyleSheets& inserted_style_sheets() { return inserted_style_sheets_; }
  DocumentPlugins& plugins() { return plugins_; }
  // The requests of the current document's scripts and elements.
  SubresourceLoader& subresource_loader() { return subresource_loader_; }
  // The current document's images.
  DocumentImages& images() { return images_; }
  // The connections of the current document's WebSockets.
  WebSocketChannels& web_sockets() { return web_sockets_; }
  // The default page-scale limits of the frame's view (minimum, maximum).
  std::pair<float, float> page_scale_limits() const { return page_scale_limits_; }
  void set_page_scale_limits(float minimum, float maximum) { page_scale_limits_ = {minimum, maximum}; }

  // The current document's style and layout, and the view it is laid out for.
  FrameLayout& layout() { return layout_; }
  // The 2D contexts of the current document's canvases.
  DocumentCanvases& canvases() { return canvases_; }

  // The pacing of the frame's animation frames (begin_frame_source.h); its visibility is the page's.
  BeginFrameSource& begin_frames() { return begin_frames_; }

  void CommitDocument(const net::Url& url);
  // A move within the document (its fragment, a history push): the URL changes, nothing else.
  void CommitSameDocumentUrl(const net::Url& url) { url_ = url; }
  // "loading" while the document is parsed, "interactive" once it is, "complete" once it has loaded.
  // Whether the page shows full screen (kept on the top frame, as the main process reports it).
  bool is_fullscreen() const { return fullscreen_; }
  void set_fullscreen(bool fullscreen) { fullscreen_ = fullscreen; }
  const std::string& ready_state() const { return ready_state_; }
  void set_ready_state(std::string state) { ready_state_ = std::move(state); }
  void NotifyDocumentElementCreated();
  // Hands the main process's request for the frame's interface `name` to the observers in order; false when
  // none took it.
  bool DispatchInterfaceRequest(const std::string& name, ipc::Connection& connection, uint32_t endpoint);

 private:
  friend class FrameTree;
  Frame(v8::Isolate* isolate, int routing_id, int frame_tree_node_id);
  void ReleaseScriptContexts();
  // Runs every world's animation-frame callbacks, main world first.
  void BeginAnimationFrame(base::TimeTicks frame_time);

  const int routing_id_;
  const int frame_tree_node_id_;
  FrameTree* tree_ = nullptr;
  Frame* parent_ = nullptr;
  Frame* first_child_ = nullptr;
  Frame* last_child_ = nullptr;
  Frame* next_sibling_ = nullptr;
  Frame* previous_sibling_ = nullptr;
  Frame* opener_ = nullptr;
  dom::Node* owner_element_ = nullptr;
  std::string name_;
  bool is_local_ = true;
  bool being_destroyed_ = false;
  bool fullscreen_ = false;
  FrameClient* client_ = nullptr;
  net::Url url_;
  net::Origin origin_;
  bool shows_initial_empty_document_ = true;
  std::string ready_state_ = "complete";
  std::unique_ptr<dom::Document> document_;
  // Before the contexts, whose event loops it paces.
  BeginFrameSource begin_frames_;
  FrameScriptContexts script_contexts_;
  FrameSettings settings_;
  dom::Node* focused_element_ = nullptr;
  dom::Node* pressed_element_ = nullptr;
  dom::Node* current_script_ = nullptr;
  dom::Node* hovered_element_ = nullptr;
  FormControlStates form_controls_;
  AutofillClient* autofill_client_ = nullptr;
  int user_gesture_depth_ = 0;
  TextCheckClient* text_check_client_ = nullptr;
  SpellCheckPanelClient* spell_check_panel_client_ = nullptr;
  TextCheckRequests text_checks_;
  StorageAccessClient* storage_access_client_ = nullptr;
  CookieJarClient* cookie_jar_client_ = nullptr;
  StorageAreaMap session_storage_areas_;
  ScriptExecutionOptions last_script_execution_options_;
  InsertedStyleSheets inserted_style_sheets_;
  DocumentPlugins plugins_;
  SubresourceLoader subresource_loader_{*this};
  WebSocketChannels web_sockets_;
  DocumentImages images_;
  DocumentCanvases canvases_;
  FrameLayout layout_{*this};
  std::pair<float, float> page_scale_limits_{1.0f, 4.0f};
  base::ObserverList<FrameObserver> observers_;
  std::vector<std::unique_ptr<FrameObserver>> owned_observers_;
};

}  // namespace web
