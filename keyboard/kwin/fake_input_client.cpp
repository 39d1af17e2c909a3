/*
 * Opens a Wayland connection to KWin, binds the fake-input device and, if it is there, the
 * key-state reader, and turns method calls into requests on them. Requests wait in the
 * connection's queue until Send or Sync. Key states travel the other way, through a listener that
 * Sync lets run, so CapsLockOn is up to date only after FetchStates followed by Sync.
 */
#include "keyboard/kwin/fake_input_client.h"

#include <wayland-client.h>

#include "fake-input-client-protocol.h"
#include "keystate-client-protocol.h"

namespace keyboard::kwin {
namespace {

using wayland::AnswerDeadline;

// keyboard_key came with version 4 of the protocol, which KWin 5.27 offers.
constexpr uint32_t kFakeInputVersion = 4;
constexpr uint32_t kKeystateVersion = 1;

void OnStateChanged(void* data, org_kde_kwin_keystate*, uint32_t key, uint32_t state) {
  static_cast<FakeInputClient*>(data)->StateChanged(key, state);
}
const org_kde_kwin_keystate_listener kKeystateListener = {OnStateChanged};

}  // namespace

std::unique_ptr<FakeInputClient> FakeInputClient::Connect() {
  std::unique_ptr<FakeInputClient> client(new FakeInputClient);
  client->connection_ = wayland::WaylandConnection::Connect(AnswerDeadline());
  if (!client->connection_) return nullptr;
  client->fake_input_ = static_cast<org_kde_kwin_fake_input*>(
      client->connection_->Bind(org_kde_kwin_fake_input_interface, kFakeInputVersion));
  // The fake input is required, the key-state reader bound below is not: without it Caps Lock just
  // reads as off.
  if (client->fake_input_ == nullptr) return nullptr;
  // KWin grants every device that asks; until then it drops its keys.
  org_kde_kwin_fake_input_authenticate(client->fake_input_, "comwedge",
                                       "Ввод сканов штрихкодов с COM-порта");
  client->keystate_ = static_cast<org_kde_kwin_keystate*>(
      client->connection_->Bind(org_kde_kwin_keystate_interface, kKeystateVersion));
  if (client->keystate_ != nullptr) {
    org_kde_kwin_keystate_add_listener(client->keystate_, &kKeystateListener, client.get());
  }
  // The round trip has the authenticate request handled before the caller can queue a first key.
  if (!client->Sync()) return nullptr;
  return client;
}

// The proxies go here in the body, while connection_ is still alive: members are destroyed only
// after it.
FakeInputClient::~FakeInputClient() {
  if (keystate_ != nullptr) org_kde_kwin_keystate_destroy(keystate_);
  // Version 4 has no destructor request: the proxy goes, the device with
  // the connection.
  if (fake_input_ != nullptr) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(fake_input_));
}

bool FakeInputClient::Key(uint32_t evdev_code, bool press) {
  pacer_.Paced(*connection_);
  // Asked after the pacer has run, so a connection found lost by then gets no further request.
  // True means queued, not yet handled by KWin.
  if (Lost()) return false;
  org_kde_kwin_fake_input_keyboard_key(
      fake_input_, evdev_code,
      press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  return true;
}

bool FakeInputClient::Send() {
  connection_->Send();
  return !Lost();
}

bool FakeInputClient::Sync() {
  return connection_->Roundtrip(AnswerDeadline());
}

void FakeInputClient::FetchStates() {
  if (keystate_ != nullptr) org_kde_kwin_keystate_fetchStates(keystate_);
}

void FakeInputClient::StateChanged(uint32_t key, uint32_t state) {
  if (key == ORG_KDE_KWIN_KEYSTATE_KEY_CAPSLOCK) {
    // Any state other than locked clears the flag; reports about other keys leave it alone.
    caps_lock_ = state == ORG_KDE_KWIN_KEYSTATE_STATE_LOCKED;
  }
}

}  // namespace keyboard::kwin
