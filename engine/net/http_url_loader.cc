/*
 * Loads an http or https request with libcurl on the network thread and streams the answer to an
 * IPC client. A load tries the cache, resolves the host, prepares the upload and starts a
 * transfer; the blank line after a head then decides between a redirect, an authentication round,
 * a cache confirmation and delivery. Redirects and retries drop the transfer and start another on
 * the same object. phase_ says which events count, and pausing curl holds the body while the
 * client's pipe is full. Complete ends the load and may delete the object, so callers return right
 * after it.
 */
#include "engine/net/http_url_loader.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/rand_util.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/time.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/cert_verifier.h"
#include "engine/net/curl_multi.h"
#include "engine/net/host_lookup_request.h"
#include "engine/net/http_cache/http_cache_freshness.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/net_errors.h"
#include "engine/net/network_thread.h"
#include "engine/net/origin.h"
#include "engine/net/redirect_info.h"
#include "engine/net/redirect_util.h"
#include "engine/net/upload_body_reader.h"
#include "engine/net/x509_certificate.h"

namespace net {

namespace {

// More redirects than this end the load.
constexpr int kMaxRedirects = 20;

// A response body larger than this is not kept for the cache.
constexpr size_t kMaxCachedBodyBytes = 32 * 1024 * 1024;

// HTTP reads and sets HttpOnly cookies too; every load counts as same-site.
constexpr CookieOptions kHttpCookieOptions{.include_httponly = true, .same_site = true, .update_access_time = true};

class HttpUrlLoader;

// One set per thread: the constructor adds a loader and the destructor removes it, so a loader has
// to be made and destroyed on the same thread.
std::set<HttpUrlLoader*>& LiveLoaders() {
  thread_local std::set<HttpUrlLoader*> loaders;
  return loaders;
}

std::string Unbracketed(std::string_view host) {
  // "[::1]" becomes "::1". URLs put IPv6 literals in brackets, while the host lookup and the
  // certificate check here are given the bare form.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    return std::string(host.substr(1, host.size() - 2));
  return std::string(host);
}

int PortOf(const Url& url) {
  int port = 0;
  // A URL whose port text does not parse as a number gets its scheme's default.
  if (base::StringToInt(url.port(), &port)) return port;
  return url.SchemeIs("https") ? 443 : 80;
}

std::string WithBrackets(const std::string& address) {
  // A colon marks an IPv6 literal, which needs brackets so that the colon before a port can be
  // told from its own.
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// The fallback translation: OnTransferDone prefers pending_error_ and tls_error_, which know the
// cause more exactly than curl's code.
int ErrorForCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return OK;
    case CURLE_COULDNT_CONNECT:
      return ERR_CONNECTION_REFUSED;
    case CURLE_OPERATION_TIMEDOUT:
      return ERR_TIMED_OUT;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
      return ERR_SSL_PROTOCOL_ERROR;
    case CURLE_GOT_NOTHING:
      return ERR_EMPTY_RESPONSE;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return ERR_CONNECTION_RESET;
    // The connection closed before the promised number of body bytes had arrived.
    case CURLE_PARTIAL_FILE:
      return ERR_CONTENT_LENGTH_MISMATCH;
    case CURLE_WEIRD_SERVER_REPLY:
      return ERR_INVALID_HTTP_RESPONSE;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERR_NAME_NOT_RESOLVED;
    default:
      return ERR_FAILED;
  }
}

// "text/html; charset=utf-8" -> "text/html".
std::string MimeTypeOf(const HttpResponseHeaders& headers) {
  std::optional<std::string> type = headers.GetNormalizedHeader("Content-Type");
  if (!type) return std::string();
  std::string_view value = *type;
  // Without a semicolon find gives npos, and the whole value is kept.
  value = value.substr(0, value.find(';'));
  return base::ToLowerASCII(base::TrimWhitespaceASCII(value, base::TRIM_ALL));
}

std::string DerOf(X509* certificate) {
  unsigned char* der = nullptr;
  // With der null, i2d_X509 allocates the buffer itself, which is why it is released with
  // OPENSSL_free below.
  const int length = i2d_X509(certificate, &der);
  if (length <= 0) return std::string();
  std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

// Owns itself: lives until its completion is sent and its loader pipe is gone, or until the network thread stops.
class HttpUrlLoader : public UrlLoader, private CurlMulti::Transfer, private AuthChallengeResponder {
 public:
  // No pointer is kept here: the object is deleted by Complete, OnLoaderPipeClosed or Drop.
  static void Start(ResourceRequest request, ipc::PendingReceiver<UrlLoader> loader,
                    ipc::PendingRemote<UrlLoaderClient> client, HttpLoadParams params) {
    (new HttpUrlLoader(std::move(request), std::move(loader), std::move(client), std::move(params)))->Begin();
  }

  ~HttpUrlLoader() override {
    LiveLoaders().erase(this);
    // curl holds this as the data of its callbacks, so the transfer must go before the members do.
    DropTransfer();
  }

  // UrlLoader:
  void FollowRedirect(std::vector<std::string> removed_headers, HttpRequestHeaders modified_headers) override {
    // A call with no redirect waiting is ignored; it would otherwise cut off a running transfer.
    if (phase_ != Phase::kAwaitingFollow) return;
    DropTransfer();
    // The transfer is dropped before this, since its read callback uses upload_. When the reader
    // goes, OnResolved makes a new one if the request still has a body.
    if (UpdateRequestForRedirect(redirect_, removed_headers, modified_headers, &request_)) upload_.reset();
    // The next URL may belong to another server, so the old answer is not sent there, and the
    // credential cache may be asked once more. The proxy's credentials stay.
    server_auth_.reset();
    server_cache_tried_ = false;
    // The last transfer may have read part of the body, so a kept reader must go back to its start
    // before it is sent again.
    if (upload_ && !RewindUpload()) return Complete(ERR_UPLOAD_STREAM_REWIND_NOT_SUPPORTED);
    // Begin tests the schemes too, but with an error that does not speak of a redirect.
    if (!request_.url.SchemeIs("http") && !request_.url.SchemeIs("https")) return Complete(ERR_UNSAFE_REDIRECT);
    Begin();
  }
  void SetPriority(int32_t, int32_t) override {}
  void PauseReadingBodyFromNet() override {}
  void ResumeReadingBodyFromNet() override {}

  // A load the network thread drops at its end: its client sees the pipes close.
  void Drop() { delete this; }

 private:
  // Decides what happens to events that come early or late: BodyBytes pauses curl outside
  // kStreaming, and OnTransferDone just records the result while a redirect or a challenge is
  // open.
  enum class Phase {
    kResolving,       // waiting for the host's addresses
    kSending,         // a transfer is on, no final head yet
    kAwaitingFollow,  // a redirect was reported
    kAwaitingAuth,    // a challenge was put to the observer
    kStreaming,       // the head was delivered; the body flows
    kDone,
  };

  // Whether the load sends and keeps the context's cookies: it has a store, and its requester did not block them.
  bool CookiesAllowed() const { return params_.cookie_store && !(params_.load_options & kLoadOptionBlockAllCookies); }

  // A challenge being answered, with the credentials that answer it.
  struct AuthState {
    HttpAuthChallenge challenge;
    AuthCredentials credentials;
    // Refused credentials are removed from the cache if they came from it; accepted ones are added
    // if they did not.
    bool from_cache = false;
  };

  HttpUrlLoader(ResourceRequest request, ipc::PendingReceiver<UrlLoader> loader,
                ipc::PendingRemote<UrlLoaderClient> client, HttpLoadParams params)
      : request_(std::move(request)), params_(std::move(params)) {
    LiveLoaders().insert(this);
    client_.Bind(std::move(client));
    receiver_.Bind(std::move(loader));
    // receiver_ is a member and goes with the loader, so its handler cannot outlive this.
    receiver_.set_disconnect_handler(base::BindOnce(&HttpUrlLoader::OnLoaderPipeClosed, base::Unretained(this)));
    if (params_.request_observer.is_valid()) observer_.Bind(std::move(params_.request_observer));
    // Set once, so the reported start covers redirects, authentication rounds and added latency.
    request_start_ = base::TimeTicks::Now();
  }

  // Resolves the host curl connects to (the proxy's, with a proxy), then sends.
  void Begin() {
    // Runs again for a followed redirect, with request_ already changed, so proxy, throttling and
    // cache are looked at anew for the new URL.
    phase_ = Phase::kResolving;
    if (!request_.url.is_valid()) return Complete(ERR_INVALID_URL);
    if (!request_.url.SchemeIs("http") && !request_.url.SchemeIs("https")) return Complete(ERR_UNKNOWN_URL_SCHEME);
    std::vector<ProxyServer> proxies;
    if (int error = ResolveProxyList(params_.proxy_config, request_.url, &proxies); error != OK) {
      return Complete(error);
    }
    // The first proxy of the list is the one used; there is no move to the next if it fails.
    proxy_ = proxies.front();
    conditions_ = params_.throttling ? params_.throttling->Effective() : NetworkConditions();
    // Tested before the cache, so even a fresh entry is not served while offline.
    if (conditions_.offline) return Complete(ERR_INTERNET_DISCONNECTED);
    // A fresh cache entry does not wait for the network's latency.
    if (ServedFromCache()) return;
    // The wait is a posted task with a weak pointer, because the client may cancel the load in the
    // meantime. Retries with credentials go straight to StartTransfer and do not wait again.
    if (!conditions_.latency.is_zero()) {
      base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
          base::BindOnce(&HttpUrlLoader::Resolve, weak_factory_.GetWeakPtr()), conditions_.latency);
      return;
    }
    Resolve();
  }

  // A fresh entry answers at once; a stale one with a validator waits to be confirmed by the server.
  bool ServedFromCache() {
    // Clears what an earlier hop left, so that its entry cannot be confirmed by the answer to
    // another URL.
    revalidating_.reset();
    cache_body_.reset();
    if (!params_.http_cache || request_.method != "GET") return false;
    std::optional<HttpCache::Entry> entry = params_.http_cache->Lookup(HttpCache::KeyFor(request_.url.spec()));
    if (!entry) return false;
    switch (ComputeCacheUse(*entry->MakeHeaders(), entry->response_time, base::Time::Now())) {
      case CacheUse::kFresh:
        // No transfer: the load completes once the pipe has taken the body.
        transfer_result_ = CURLE_OK;
        // transfer_result_ is set first because OnPipeWritable takes it as the sign that no more
        // bytes will come, and finishes the load once pending_ is empty.
        if (!DeliverEntry(std::move(*entry))) Complete(pending_error_);
        return true;
      case CacheUse::kRevalidate:
        // BuildHeaderList makes the conditional headers from this entry, and HeadComplete serves
        // it if the server answers 304.
        revalidating_ = std::move(entry);
        return false;
      case CacheUse::kFetch:
        return false;
    }
    return false;
  }

  // The entry's head and body answer the load; the body goes as the pipe takes it.
  bool DeliverEntry(HttpCache::Entry entry) {
    response_headers_ = entry.MakeHeaders();
    // Creates the pipe, so it comes before the body is put in pending_ and written.
    if (!DeliverResponse()) return false;
    pending_ = std::move(entry.body);
    // May complete the load and delete this, so no member is touched after it.
    OnPipeWritable();
    return true;
  }

  void Resolve() {
    // With a proxy the name looked up is the proxy's, since that is the machine curl connects to.
    resolving_host_ = proxy_.is_direct() ? Unbracketed(request_.url.host()) : proxy_.host;
    if (params_.host_cache) {
      if (auto cached = params_.host_cache->Lookup(resolving_host_, base::TimeTicks::Now())) {
        return OnResolved(OK, std::move(*cached));
      }
    }
    auto lookup = base::MakeRefCounted<HostLookupRequest>(
        resolving_host_, nullptr, base::BindOnce(&HttpUrlLoader::OnResolved, weak_factory_.GetWeakPtr()));
    lookup->RunOnThisMachine();
  }

  void OnResolved(int error, std::vector<IPEndPoint> addresses) {
    // Any lookup failure ends up as this one error, for a server and a proxy alike.
    if (error != OK || addresses.empty()) return Complete(ERR_NAME_NOT_RESOLVED);
    if (params_.host_cache) params_.host_cache->Set(resolving_host_, addresses, base::TimeTicks::Now());
    // Only the first address is tried; the others serve later loads through the host cache.
    address_ = addresses.front().address().ToString();
    // The reader is made once and then kept over authentication rounds, which rewind it. It has to
    // be prepared before curl may read, so the transfer starts from OnUploadReady.
    if (request_.request_body && !upload_) {
      upload_ = std::make_unique<UploadBodyReader>(request_.request_body);
      upload_->set_on_readable(base::BindRepeating(&HttpUrlLoader::OnUploadReadable, weak_factory_.GetWeakPtr()));
      upload_->Prepare(base::BindOnce(&HttpUrlLoader::OnUploadReady, weak_factory_.GetWeakPtr()));
      return;
    }
    StartTransfer();
  }

  void OnUploadReady(int error) {
    if (error != OK) return Complete(error);
    StartTransfer();
  }

  void StartTransfer() {
    // Resets what belongs to one transfer. The redirect count, the credentials and the entry being
    // confirmed carry over from the one before.
    phase_ = Phase::kSending;
    easy_ = curl_easy_init();
    CHECK(easy_) << "libcurl made no transfer";
    response_headers_ = nullptr;
    head_is_tunnel_ = false;
    // For https through a proxy, the first head to arrive is the proxy's answer to CONNECT and not
    // the server's; HeadComplete clears this once the tunnel stands.
    tunnel_pending_ = !proxy_.is_direct() && request_.url.SchemeIs("https");
    transfer_result_.reset();
    pending_error_ = OK;
    tls_error_ = OK;
    recv_paused_ = send_paused_ = false;
    last_upload_progress_ = -1;

    std::string spec = request_.url.spec();
    // The fragment is the client's own business: "/page#top" is requested as "/page".
    if (size_t hash = spec.find('#'); hash != std::string::npos) spec.resize(hash);
    curl_easy_setopt(easy_, CURLOPT_URL, spec.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects go to the client, which decides whether to follow them.
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, request_.method.c_str());
    // A HEAD answer may state a Content-Length without sending a body; a changed method name alone
    // would leave curl waiting for it.
    if (request_.method == "HEAD") curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    // At least 1: a rate of 0.5 would be cut to 0, which curl reads as no limit.
    if (conditions_.download_throughput > 0) {
      curl_easy_setopt(easy_, CURLOPT_MAX_RECV_SPEED_LARGE,
                       static_cast<curl_off_t>(std::max(1.0, conditions_.download_throughput)));
    }
    if (conditions_.upload_throughput > 0) {
      curl_easy_setopt(easy_, CURLOPT_MAX_SEND_SPEED_LARGE,
                       static_cast<curl_off_t>(std::max(1.0, conditions_.upload_throughput)));
    }

    // curl's own name resolution is never used: the address is the one the host resolver gave.
    const std::string host = Unbracketed(request_.url.host());
    if (proxy_.is_direct()) {
      // The empty string keeps curl from taking a proxy out of the environment variables.
      curl_easy_setopt(easy_, CURLOPT_PROXY, "");
      // For host example.com on https the entry is "+example.com:443:" followed by the address.
      // curl connects there, while the Host header and the TLS server name keep the URL's host.
      resolve_ = curl_slist_append(
          nullptr, ("+" + WithBrackets(host) + ":" + std::to_string(PortOf(request_.url)) + ":" + address_).c_str());
      curl_easy_setopt(easy_, CURLOPT_RESOLVE, resolve_);
    } else {
      const std::string proxy_url = proxy_.scheme + "://" + WithBrackets(address_) + ":" + std::to_string(proxy_.port);
      curl_easy_setopt(easy_, CURLOPT_PROXY, proxy_url.c_str());
      // Overrides a no_proxy environment variable, which could make curl go around the chosen
      // proxy.
      curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
      // Keeps the request's headers, cookies among them, out of the CONNECT that the proxy reads.
      curl_easy_setopt(easy_, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
    }

    headers_ = BuildHeaderList();
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    if (tunnel_pending_) {
      // A name with a bare colon removes the header that curl would add to CONNECT.
      proxy_headers_ = curl_slist_append(nullptr, "Proxy-Connection:");
      if (proxy_auth_) {
        proxy_headers_ = curl_slist_append(proxy_headers_, ("Proxy-Authorization: " + AuthValue(*proxy_auth_)).c_str());
      }
      curl_easy_setopt(easy_, CURLOPT_PROXYHEADER, proxy_headers_);
    }

    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpUrlLoader::OnHeaderLine);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpUrlLoader::OnBodyBytes);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    if (upload_) {
      // On its own this would turn the method into PUT; CURLOPT_CUSTOMREQUEST above keeps the
      // request's.
      curl_easy_setopt(easy_, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(easy_, CURLOPT_READFUNCTION, &HttpUrlLoader::OnUploadRead);
      curl_easy_setopt(easy_, CURLOPT_READDATA, this);
      // A negative size means the length is not known, and curl then sends the body chunked over
      // HTTP/1.1.
      if (upload_->size() >= 0) curl_easy_setopt(easy_, CURLOPT_INFILESIZE_LARGE, curl_off_t{upload_->size()});
      // Progress is off by default in curl, and the callback would not be called.
      curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &HttpUrlLoader::OnProgress);
      curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    }

    // The certificate is checked by the service's verifier, inside the handshake; curl's checks stay off.
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
    // A resumed session sends no certificate, so the verifier would not be asked about the
    // connection.
    curl_easy_setopt(easy_, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &HttpUrlLoader::OnSslContext);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);

    // Comes last, since the callbacks may run with this from here on.
    NetworkThread::GetCurlMulti().Add(easy_, this);
  }

  curl_slist* BuildHeaderList() {
    curl_slist* list = nullptr;
    auto append = [&list](std::string_view name, std::string_view value) {
      // "Name;" is curl's way of sending a header with an empty value; "Name:" would remove it.
      std::string line = std::string(name) + (value.empty() ? ";" : ": " + std::string(value));
      list = curl_slist_append(list, line.c_str());
    };
    // The requester's headers go first; the defaults below fill in names it did not set.
    for (const HttpRequestHeaders::Header& header : request_.headers.headers()) append(header.name, header.value);
    if (!request_.headers.HasHeader("User-Agent") && !params_.user_agent.empty()) {
      append("User-Agent", params_.user_agent);
    }
    if (!request_.headers.HasHeader("Accept-Language") && !params_.accept_language.empty()) {
      append("Accept-Language", params_.accept_language);
    }
    if (CookiesAllowed() && !request_.headers.HasHeader("Cookie")) {
      // Read anew for each transfer, so cookies set by a redirect or a challenge are in the next
      // request.
      const std::string cookies = params_.cookie_store->GetCookieLine(request_.url, kHttpCookieOptions);
      if (!cookies.empty()) append("Cookie", cookies);
    }
    if (revalidating_) {
      const scoped_refptr<HttpResponseHeaders> cached = revalidating_->MakeHeaders();
      // A condition the requester set itself is left in place.
      if (auto etag = cached->GetNormalizedHeader("ETag"); etag && !request_.headers.HasHeader("If-None-Match")) {
        append("If-None-Match", *etag);
      }
      if (auto modified = cached->GetNormalizedHeader("Last-Modified");
          modified && !request_.headers.HasHeader("If-Modified-Since")) {
        append("If-Modified-Since", *modified);
      }
    }
    if (server_auth_) append("Authorization", AuthValue(*server_auth_));
    // Through a tunnel the proxy's credentials go on CONNECT instead, where the server does not
    // see them.
    if (proxy_auth_ && !tunnel_pending_ && !proxy_.is_direct()) {
      append("Proxy-Authorization", AuthValue(*proxy_auth_));
    }
    // What curl would add on its own.
    if (!request_.headers.HasHeader("Accept")) list = curl_slist_append(list, "Accept:");
    // Otherwise curl may hold back an upload while it waits for a 100 Continue.
    if (!request_.headers.HasHeader("Expect")) list = curl_slist_append(list, "Expect:");
    if (!proxy_.is_direct()) list = curl_slist_append(list, "Proxy-Connection:");
    return list;
  }

  std::string AuthValue(const AuthState& auth) {
    // The request target as the server sees it: "/" for an empty path, or "/a?b=1" for path "/a"
    // with query "b=1".
    std::string target = request_.url.path().empty() ? "/" : request_.url.path();
    if (request_.url.has_query()) target += "?" + request_.url.query();
    uint8_t nonce[8];
    // Eight random bytes, so 16 hex digits, drawn anew for each header made.
    base::RandBytes(nonce, sizeof(nonce));
    return AuthorizationFor(auth.challenge, auth.credentials, request_.method, target,
                            base::HexEncode(nonce, sizeof(nonce)));
  }

  // Takes the transfer off curl; what curl still holds of the response is dropped.
  void DropTransfer() {
    if (easy_) {
      // The handle leaves the multi handle before it is cleaned up, the order libcurl asks for.
      NetworkThread::GetCurlMulti().Remove(easy_);
      curl_easy_cleanup(easy_);
      easy_ = nullptr;
    }
    // curl keeps pointers to these lists and not copies, so they are freed after the handle. Null
    // is fine here, and resetting them allows a second call.
    curl_slist_free_all(headers_);
    curl_slist_free_all(proxy_headers_);
    curl_slist_free_all(resolve_);
    headers_ = proxy_headers_ = resolve_ = nullptr;
  }

  // curl callbacks.

  static size_t OnHeaderLine(char* data, size_t size, size_t count, void* self) {
    // Returning another count than was offered makes curl end the transfer with a write error;
    // OnTransferDone then reports pending_error_ in its place.
    return static_cast<HttpUrlLoader*>(self)->HeaderLine(std::string_view(data, size * count)) ? size * count : 0;
  }
  static size_t OnBodyBytes(char* data, size_t size, size_t count, void* self) {
    return static_cast<HttpUrlLoader*>(self)->BodyBytes(std::span<const char>(data, size * count));
  }
  static size_t OnUploadRead(char* buffer, size_t size, size_t count, void* self) {
    return static_cast<HttpUrlLoader*>(self)->UploadRead(std::span<char>(buffer, size * count));
  }
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    static_cast<HttpUrlLoader*>(self)->UploadProgress(uploaded);
    return 0;
  }
  static CURLcode OnSslContext(CURL*, void* ssl_context, void* self) {
    auto* context = static_cast<SSL_CTX*>(ssl_context);
    // curl's own check is off, which leaves the context at SSL_VERIFY_NONE; the handshake would
    // then go on even when the callback refuses the chain.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context, &HttpUrlLoader::OnVerifyChain, self);
    return CURLE_OK;
  }
  static int OnVerifyChain(X509_STORE_CTX* store, void* self) {
    return static_cast<HttpUrlLoader*>(self)->VerifyChain(store) ? 1 : 0;
  }

  bool VerifyChain(X509_STORE_CTX* store) {
    // This pointer and the chain below are borrowed from the store and not freed here.
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    scoped_refptr<X509Certificate> certificate = leaf ? X509Certificate::CreateFromDer(DerOf(leaf)) : nullptr;
    if (!certificate) {
      tls_error_ = ERR_CERT_INVALID;
    } else {
      std::vector<scoped_refptr<X509Certificate>> intermediates;
      if (STACK_OF(X509)* chain = X509_STORE_CTX_get0_untrusted(store)) {
        for (int i = 0; i < sk_X509_num(chain); ++i) {
          X509* next = sk_X509_value(chain, i);
          // The server's list holds its own certificate too, which is no intermediate.
          if (X509_cmp(next, leaf) == 0) continue;
          // One that does not parse is left out; whether the chain still holds is for the verifier
          // to say.
          if (auto intermediate = X509Certificate::CreateFromDer(DerOf(next))) intermediates.push_back(intermediate);
        }
      }
      certificate = X509Certificate::CreateWithIntermediates(*certificate, std::move(intermediates));
      CertVerifyResult result;
      // Kept in a field because curl reports just a failed handshake, and OnTransferDone wants the
      // exact reason.
      tls_error_ = VerifyCertificate(*certificate, Unbracketed(request_.url.host()), &result);
    }
    if (tls_error_ == OK) return true;
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return false;
  }

  bool HeaderLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
      // A status line begins a new head, so one transfer can bring several: the proxy's, interim
      // ones and the final one.
      response_headers_ = base::MakeRefCounted<HttpResponseHeaders>(line);
      return true;
    }
    if (!response_headers_) return true;
    if (line == "\r\n" || line == "\n") return HeadComplete();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      // A folded line continues the previous header's value.
      if (response_headers_->headers().empty()) return true;
      // A copy, since the object it sits in is replaced below.
      const HttpResponseHeaders::Header last = response_headers_->headers().back();
      // Headers cannot be edited in place, so a new object gets all but the last, then the last
      // with the new text: "a" and a folded "b" become "a b".
      auto replaced = base::MakeRefCounted<HttpResponseHeaders>(response_headers_->status_line());
      const auto& all = response_headers_->headers();
      for (size_t i = 0; i + 1 < all.size(); ++i) replaced->AddHeader(all[i].name, all[i].value);
      replaced->AddHeader(last.name, last.value + " " + std::string(base::TrimWhitespaceASCII(line, base::TRIM_ALL)));
      response_headers_ = replaced;
      return true;
    }
    const size_t colon = line.find(':');
    // A line without a colon is skipped and does not fail the load.
    if (colon == std::string_view::npos) return true;
    response_headers_->AddHeader(line.substr(0, colon),
                                 base::TrimWhitespaceASCII(line.substr(colon + 1), base::TRIM_ALL));
    return true;
  }

  // The blank line after a head. False aborts the transfer (pending_error_ says why).
  bool HeadComplete() {
    const int code = response_headers_->response_code();
    if (tunnel_pending_) {
      // The proxy's answer to CONNECT.
      if (code >= 200 && code < 300) {
        // With the head dropped too, the next status line is taken as the server's.
        tunnel_pending_ = false;
        response_headers_ = nullptr;
        return true;
      }
      // Tells Finish that curl's failure after this head is expected.
      head_is_tunnel_ = true;
      if (code == 407 && TakeUpChallenge(/*is_proxy=*/true)) return true;
      if (code != 407) {
        pending_error_ = ERR_TUNNEL_CONNECTION_FAILED;
        return false;
      }
      // A 407 that could not be answered goes to the client as the response.
      return DeliverResponse();
    }
    // An interim answer; the final head follows on the same transfer.
    if (code >= 100 && code < 200) {
      response_headers_ = nullptr;
      return true;
    }
    // Comes before the branches below, so cookies set by a redirect or a challenge are kept as
    // well.
    StoreResponseCookies();
    // A 300 with a Location is reported as a redirect too; without the header, the answer is
    // delivered like any other.
    if (code >= 300 && code < 400 && code != 304) {
      if (std::optional<std::string> location = response_headers_->GetNormalizedHeader("Location")) {
        return ReportRedirect(code, *location);
      }
    }
    // A 304 with no entry waiting, as when the requester set its own condition, is delivered as it
    // is.
    if (code == 304 && revalidating_) {
      // Confirmed: the entry answers, fresh from the time of this answer.
      HttpCache::Entry entry = std::move(*revalidating_);
      revalidating_.reset();
      entry.response_time = base::Time::Now();
      // Stores a copy, because the entry itself is moved into the delivery next.
      params_.http_cache->Store(HttpCache::KeyFor(request_.url.spec()), entry);
      return DeliverEntry(std::move(entry));
    }
    if (code == 401 && TakeUpChallenge(/*is_proxy=*/false)) return true;
    if (code == 407 && !proxy_.is_direct() && TakeUpChallenge(/*is_proxy=*/true)) return true;
    // Any other code means that the server took the credentials, so they are worth keeping for
    // later loads.
    if (server_auth_ && code != 401) RememberCredentials(/*is_proxy=*/false);
    if (proxy_auth_ && code != 407) RememberCredentials(/*is_proxy=*/true);
    if (params_.http_cache && IsCacheableResponse(request_.method, *response_headers_)) {
      // Starts collecting the body; Finish stores it, and only after a transfer that ended well.
      cache_body_.emplace();
      cache_response_time_ = base::Time::Now();
    }
    return DeliverResponse();
  }

  void StoreResponseCookies() {
    if (!CookiesAllowed()) return;
    for (const HttpResponseHeaders::Header& header : response_headers_->headers()) {
      // Taken one by one: joined with commas they could not be split again, as cookie dates
      // contain commas.
      if (base::EqualsCaseInsensitiveASCII(header.name, "Set-Cookie")) {
        params_.cookie_store->SetCookieLine(request_.url, header.value, kHttpCookieOptions);
      }
    }
  }

  UrlResponseHead MakeHead() {
    UrlResponseHead head;
    head.request_start = request_start_;
    head.response_start = base::TimeTicks::Now();
    head.headers = response_headers_;
    head.mime_type = MimeTypeOf(*response_headers_);
    head.remote_address = RemoteAddress();
    if (std::optional<std::string> length = response_headers_->GetNormalizedHeader("Content-Length")) {
      int64_t value = -1;
      // A length that does not parse leaves the head's default.
      if (base::StringToInt64(*length, &value)) head.content_length = value;
    }
    return head;
  }

  // "address:port" of the peer the response came from (the proxy's, through one), or "".
  std::string RemoteAddress() const {
    char* ip = nullptr;
    long port = 0;
    // There is no handle when a fresh cache entry answers, so the address is empty then.
    if (!easy_ || curl_easy_getinfo(easy_, CURLINFO_PRIMARY_IP, &ip) != CURLE_OK || !ip || !*ip) return "";
    curl_easy_getinfo(easy_, CURLINFO_PRIMARY_PORT, &port);
    const std::string address(ip);
    return (address.find(':') == std::string::npos ? address : "[" + address + "]") + ":" + std::to_string(port);
  }

  bool ReportRedirect(int code, const std::string& location) {
    // Counts first and compares after: 20 redirects are reported, and the 21st ends the load.
    if (++redirect_count_ > kMaxRedirects) {
      pending_error_ = ERR_TOO_MANY_REDIRECTS;
      return false;
    }
    // A relative Location is resolved against the current URL.
    const Url new_url = request_.url.Resolve(location);
    if (!new_url.is_valid()) {
      pending_error_ = ERR_INVALID_URL;
      return false;
    }
    redirect_ = ComputeRedirectInfo(request_, code, new_url);
    // From here BodyBytes holds the redirect's own body back, and FollowRedirect drops it with the
    // transfer.
    phase_ = Phase::kAwaitingFollow;
    client_->OnReceiveRedirect(redirect_, MakeHead());
    return true;
  }

  // True when the challenge is being answered (from the cache or by the observer); the transfer is held.
  bool TakeUpChallenge(bool is_proxy) {
    std::optional<HttpAuthChallenge> challenge = ChooseAuthChallenge(*response_headers_, is_proxy);
    // No challenge to work with: the caller goes on and delivers the response.
    if (!challenge) return false;
    std::optional<AuthState>& auth = is_proxy ? proxy_auth_ : server_auth_;
    bool& cache_tried = is_proxy ? proxy_cache_tried_ : server_cache_tried_;
    const std::string origin = AuthOrigin(is_proxy);
    bool first_attempt = true;
    if (auth) {
      // The credentials sent were refused.
      first_attempt = false;
      // A full round: a 401 finds cached credentials and retries; a second 401 removes them here,
      // finds cache_tried set, and asks the observer with first_attempt false.
      if (auth->from_cache && params_.auth_cache) params_.auth_cache->Remove(origin, auth->challenge);
      auth.reset();
    }
    // The cache is asked once, or a wrong entry could be sent over and over.
    if (!cache_tried && params_.auth_cache) {
      cache_tried = true;
      if (std::optional<HttpAuthCache::Entry> entry = params_.auth_cache->Lookup(origin, *challenge)) {
        auth = AuthState{*challenge, entry->credentials, /*from_cache=*/true};
        return Retry();
      }
    }
    // Nobody to ask, so the challenge itself becomes the answer.
    if (!observer_.is_bound()) return false;
    challenge_ = *challenge;
    challenge_is_proxy_ = is_proxy;
    phase_ = Phase::kAwaitingAuth;
    AuthChallengeInfo info;
    info.is_proxy = is_proxy;
    info.scheme = challenge->scheme;
    info.challenger_host = is_proxy ? proxy_.host : Unbracketed(request_.url.host());
    info.challenger_port = static_cast<uint16_t>(is_proxy ? proxy_.port : PortOf(request_.url));
    info.realm = challenge->realm();
    ipc::PendingRemote<AuthChallengeResponder> responder;
    auth_receiver_.Bind(responder.InitWithNewPipeAndPassReceiver());
    // An observer that drops the responder without answering counts as giving no credentials; the
    // load would hang otherwise.
    auth_receiver_.set_disconnect_handler(
        base::BindOnce(&HttpUrlLoader::OnAuthCredentials, base::Unretained(this), std::nullopt));
    // The transfer stays on, paused if a body comes, so that this response can still be delivered
    // when no credentials are given.
    observer_->OnAuthRequired(request_.url, first_attempt, info, response_headers_, std::move(responder));
    return true;
  }

  std::string AuthOrigin(bool is_proxy) const {
    if (is_proxy)
      return "proxy:" + proxy_.scheme + "://" + WithBrackets(proxy_.host) + ":" + std::to_string(proxy_.port);
    return Origin::Create(request_.url).Serialize();
  }

  void RememberCredentials(bool is_proxy) {
    std::optional<AuthState>& auth = is_proxy ? proxy_auth_ : server_auth_;
    if (params_.auth_cache && !auth->from_cache) {
      params_.auth_cache->Add(AuthOrigin(is_proxy), auth->challenge, auth->credentials);
    }
  }

  // AuthChallengeResponder:
  void OnAuthCredentials(std::optional<AuthCredentials> credentials) override {
    // Closes the pipe at once, so one challenge takes one answer.
    auth_receiver_.reset();
    if (phase_ != Phase::kAwaitingAuth) return;
    if (!credentials) {
      // The challenge's response is delivered after all. If its transfer ended during the wait,
      // the load finishes here; otherwise the held body is let through.
      if (!DeliverResponse()) return Complete(pending_error_);
      if (transfer_result_) return Finish();
      ResumeReceiving();
      return;
    }
    (challenge_is_proxy_ ? proxy_auth_ : server_auth_) = AuthState{challenge_, *credentials, /*from_cache=*/false};
    // Off curl's callbacks here, so the transfer can go at once.
    DropTransfer();
    if (upload_ && !RewindUpload()) return Complete(ERR_UPLOAD_STREAM_REWIND_NOT_SUPPORTED);
    StartTransfer();
  }

  bool RewindUpload() { return upload_->Rewind(); }

  // From inside a curl callback: the current transfer is dropped by a task, then sent again.
  bool Retry() {
    // Holds the body and the transfer's end until the task below has run.
    phase_ = Phase::kAwaitingAuth;
    // libcurl does not allow a handle to be removed from within its own callback, hence the task;
    // the weak pointer covers a load cancelled before it runs.
    base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
        [](base::WeakPtr<HttpUrlLoader> self) {
          if (!self) return;
          self->DropTransfer();
          if (self->upload_ && !self->RewindUpload()) return self->Complete(ERR_UPLOAD_STREAM_REWIND_NOT_SUPPORTED);
          self->StartTransfer();
        },
        weak_factory_.GetWeakPtr()));
    return true;
  }

  bool DeliverResponse() {
    ipc::DataPipeProducerHandle producer;
    ipc::DataPipeConsumerHandle consumer;
    if (ipc::CreateDataPipe(nullptr, producer, consumer) != ipc::Result::kOk) {
      pending_error_ = ERR_INSUFFICIENT_RESOURCES;
      return false;
    }
    producer_ = std::move(producer);
    producer_.SetWritableCallback(base::BindRepeating(&HttpUrlLoader::OnPipeWritable, weak_factory_.GetWeakPtr()));
    // From here BodyBytes lets data through.
    phase_ = Phase::kStreaming;
    client_->OnReceiveResponse(MakeHead(), std::move(consumer), std::nullopt);
    return true;
  }

  size_t BodyBytes(std::span<const char> data) {
    if (phase_ != Phase::kStreaming || !pending_.empty()) {
      // Held: a head not delivered yet, or a full pipe. curl keeps the bytes and offers them again.
      recv_paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    size_t written = 0;
    const ipc::Result result = producer_.WriteData(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()), &written);
    // The client closed its end of the pipe; returning 0 makes curl stop.
    if (result == ipc::Result::kFailedPrecondition) {
      pending_error_ = ERR_ABORTED;
      return 0;
    }
    // A full pipe is no error: the whole chunk goes to pending_.
    if (result != ipc::Result::kOk) written = 0;
    if (cache_body_) {
      // Past the limit the copy is given up, while the load itself goes on.
      if (cache_body_->size() + data.size() > kMaxCachedBodyBytes) {
        cache_body_.reset();
      } else {
        cache_body_->append(data.data(), data.size());
      }
    }
    body_bytes_ += static_cast<int64_t>(written);
    // Of 16384 bytes with room for 10000, 6384 wait here, yet the full 16384 are reported as
    // taken. The next call pauses curl until OnPipeWritable has written them.
    pending_.assign(data.data() + written, data.size() - written);
    return data.size();
  }

  void OnPipeWritable() {
    while (!pending_.empty()) {
      size_t written = 0;
      const ipc::Result result = producer_.WriteData(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size()), &written);
      // Still full; the writable callback brings the rest through later.
      if (result == ipc::Result::kShouldWait) return;
      if (result != ipc::Result::kOk) return Complete(ERR_ABORTED);
      body_bytes_ += static_cast<int64_t>(written);
      pending_.erase(0, written);
    }
    // Nothing is left to write: a transfer that has ended finishes the load, and a running one may
    // send more.
    if (transfer_result_) return Finish();
    ResumeReceiving();
  }

  void ResumeReceiving() {
    if (!recv_paused_ || !easy_) return;
    // Cleared before the call, because curl may offer the held bytes from inside curl_easy_pause,
    // and BodyBytes may then pause again.
    recv_paused_ = false;
    // The call sets both directions at once, so a paused upload has to be named again or it would
    // resume too.
    curl_easy_pause(easy_, send_paused_ ? CURLPAUSE_SEND : CURLPAUSE_CONT);
    NetworkThread::GetCurlMulti().Poke();
  }

  size_t UploadRead(std::span<char> buffer) {
    UploadBodyReader::State state;
    const size_t read = upload_->Read(buffer, &state);
    switch (state) {
      case UploadBodyReader::State::kData:
        return read;
      case UploadBodyReader::State::kEnd:
        // Zero bytes tell curl that the body is complete.
        return 0;
      case UploadBodyReader::State::kWait:
        // OnUploadReadable lifts this pause when the reader has more.
        send_paused_ = true;
        return CURL_READFUNC_PAUSE;
      case UploadBodyReader::State::kError:
        // Kept here because curl would just report that a callback aborted.
        pending_error_ = upload_->error();
        return CURL_READFUNC_ABORT;
    }
    return CURL_READFUNC_ABORT;
  }

  void OnUploadReadable() {
    if (!send_paused_ || !easy_) return;
    send_paused_ = false;
    // The counterpart of ResumeReceiving: a paused download stays paused.
    curl_easy_pause(easy_, recv_paused_ ? CURLPAUSE_RECV : CURLPAUSE_CONT);
    NetworkThread::GetCurlMulti().Poke();
  }

  void UploadProgress(curl_off_t uploaded) {
    if (!upload_) return;
    // curl counts a chunked body's framing too: the body's own bytes are at most what it has read of them.
    uploaded = std::min<curl_off_t>(uploaded, static_cast<curl_off_t>(upload_->position()));
    // curl calls this often, also without progress. The start value of -1 lets a first report of 0
    // through.
    if (uploaded == last_upload_progress_) return;
    last_upload_progress_ = uploaded;
    client_->OnUploadProgress(uploaded, upload_->size());
  }

  // CurlMulti::Transfer:
  void OnTransferDone(CURLcode result) override {
    // The order matters: a callback's own error, then the certificate's, then curl's code, which
    // for the first two says little.
    if (pending_error_ != OK) return Complete(pending_error_);
    if (result != CURLE_OK && tls_error_ != OK) return Complete(tls_error_);
    transfer_result_ = result;
    switch (phase_) {
      case Phase::kSending:
        // Still sending means that no final head came, so even a clean end is a failure.
        return Complete(result == CURLE_OK ? ERR_EMPTY_RESPONSE : ErrorForCurl(result));
      case Phase::kStreaming:
        // With bytes still waiting, OnPipeWritable finishes the load after the last of them.
        if (pending_.empty()) Finish();
        return;
      default:
        // A redirect or a challenge is being answered; the transfer's end waits with it.
        return;
    }
  }

  void Finish() {
    // A CONNECT refused with 407 and no credentials has delivered the proxy's head; its body is not ours.
    if (*transfer_result_ != CURLE_OK && !head_is_tunnel_) return Complete(ErrorForCurl(*transfer_result_));
    UrlLoaderCompletionStatus status(OK);
    curl_off_t header_bytes = 0;
    if (easy_) curl_easy_getinfo(easy_, CURLINFO_HEADER_SIZE, &header_bytes);
    // The two lengths are equal because curl is not asked to decode any content encoding.
    status.encoded_body_length = status.decoded_body_length = body_bytes_;
    status.encoded_data_length = header_bytes + body_bytes_;
    if (cache_body_) {
      // The request's clock time is worked out backwards: finished at 12:00:05 after 5 seconds on
      // the monotonic clock, it began at 12:00:00.
      HttpCache::Entry entry{response_headers_->status_line(), response_headers_->headers(), std::move(*cache_body_),
                             base::Time::Now() - (base::TimeTicks::Now() - request_start_), cache_response_time_};
      cache_body_.reset();
      // Stored under the URL that gave this answer, which after redirects is the last one.
      params_.http_cache->Store(HttpCache::KeyFor(request_.url.spec()), std::move(entry));
    }
    Complete(status);
  }

  void Complete(int error) { Complete(UrlLoaderCompletionStatus(error)); }
  void Complete(const UrlLoaderCompletionStatus& status) {
    // A load reports its end once; later calls do nothing.
    if (phase_ == Phase::kDone) return;
    phase_ = Phase::kDone;
    // Stops curl before the pipes close, so that no callback meets a closed one.
    DropTransfer();
    producer_.reset();
    auth_receiver_.reset();
    client_->OnComplete(status);
    client_.reset();
    // While the loader pipe is open the finished object stays, and OnLoaderPipeClosed deletes it.
    if (!receiver_.is_bound()) delete this;
  }

  void OnLoaderPipeClosed() {
    receiver_.reset();
    // Closing the loader cancels the load.
    if (phase_ != Phase::kDone) client_.reset();
    delete this;
  }

  // Changed by redirects: after one, it holds the new URL, method and headers.
  ResourceRequest request_;
  HttpLoadParams params_;
  ipc::Receiver<UrlLoader> receiver_{this};
  ipc::Remote<UrlLoaderClient> client_;
  ipc::Remote<RequestObserver> observer_;
  ipc::Receiver<AuthChallengeResponder> auth_receiver_{this};
  base::TimeTicks request_start_;
  Phase phase_ = Phase::kResolving;

  ProxyServer proxy_;
  NetworkConditions conditions_;
  std::string resolving_host_;
  // The address curl connects to, the proxy's when there is one.
  std::string address_;
  std::unique_ptr<UploadBodyReader> upload_;

  CURL* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  curl_slist* proxy_headers_ = nullptr;
  curl_slist* resolve_ = nullptr;
  bool tunnel_pending_ = false;
  bool head_is_tunnel_ = false;
  scoped_refptr<HttpResponseHeaders> response_headers_;
  // Empty while the transfer runs. A fresh cache entry sets it without any transfer.
  std::optional<CURLcode> transfer_result_;
  // The reason a callback stopped curl; it takes the place of curl's own code.
  int pending_error_ = OK;
  int tls_error_ = OK;
  // Both flags are kept because curl_easy_pause takes the state of the two directions together.
  bool recv_paused_ = false;
  bool send_paused_ = false;
  curl_off_t last_upload_progress_ = -1;

  RedirectInfo redirect_;
  int redirect_count_ = 0;

  // The answer sent with the next transfer. It is cleared when refused, and set again from the
  // cache or the observer.
  std::optional<AuthState> server_auth_;
  std::optional<AuthState> proxy_auth_;
  bool server_cache_tried_ = false;
  bool proxy_cache_tried_ = false;
  HttpAuthChallenge challenge_;
  bool challenge_is_proxy_ = false;

  // The cache's entry being confirmed, and the body of a response being kept.
  std::optional<HttpCache::Entry> revalidating_;
  // Has a value only while a response is being collected for the cache; Finish stores it.
  std::optional<std::string> cache_body_;
  base::Time cache_response_time_;

  ipc::DataPipeProducerHandle producer_;
  // Bytes taken from curl or the cache that the pipe had no room for. While it is not empty, curl
  // gets no more in.
  std::string pending_;
  // Counts what the pipe took, not what curl delivered.
  int64_t body_bytes_ = 0;

  // Declared last, so it is destroyed first and no weak pointer reaches a half-destroyed loader.
  base::WeakPtrFactory<HttpUrlLoader> weak_factory_{this};
};

}  // namespace

// May return before the load exists: the work is posted to the network thread with a copy of the
// request, and failures reach the client through OnComplete.
void CreateHttpUrlLoader(const ResourceRequest& request, ipc::PendingReceiver<UrlLoader> loader,
                         ipc::PendingRemote<UrlLoaderClient> client, HttpLoadParams params) {
  NetworkThread::GetTaskRunner()->PostTask(
      base::BindOnce(&HttpUrlLoader::Start, request, std::move(loader), std::move(client), std::move(params)));
}

// Has to run on the thread that made the loaders, as the set is per thread. Drop removes the
// loader from the set, so the loop takes the first one anew each time and holds no iterator.
void DestroyHttpUrlLoadersOnThisThread() {
  while (!LiveLoaders().empty()) (*LiveLoaders().begin())->Drop();
}

}  // namespace net
