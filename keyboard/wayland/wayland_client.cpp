#include "keyboard/wayland/wayland_client.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <system_error>
#include <thread>

#include "keyboard/wayland/own_keymap.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace keyboard::wayland {
namespace {

// The protocol's clock: milliseconds with a base of our choosing.
uint32_t NowMs() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// A keymap as the compositor takes it: a file holding the text with its
// terminating NUL, which the compositor maps.
class KeymapFile {
 public:
  explicit KeymapFile(const std::string& xkb_text)
      : fd_(memfd_create("comwedge-keymap", MFD_CLOEXEC)), size_(xkb_text.size() + 1) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "memfd_create");
    size_t written = 0;
    while (written < size_) {
      const ssize_t n = write(fd_, xkb_text.c_str() + written, size_ - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = n < 0 ? errno : ENOSPC;
        close(fd_);
        throw std::system_error(error, std::generic_category(), "keymap file");
      }
      written += static_cast<size_t>(n);
    }
  }
  ~KeymapFile() { close(fd_); }
  KeymapFile(const KeymapFile&) = delete;
  KeymapFile& operator=(const KeymapFile&) = delete;

  int fd() const { return fd_; }
  uint32_t size() const { return static_cast<uint32_t>(size_); }

 private:
  int fd_;
  size_t size_;
};

// Whether a keymap the compositor announced is one of ours (kKeymapName).
bool IsOurs(uint32_t format, int32_t fd, uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) return false;
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (text == MAP_FAILED) return false;  // unread: taken for another one
  const std::string_view announced(static_cast<const char*>(text), size);
  const bool ours =
      announced.find(std::string("xkb_keycodes \"") + kKeymapName + "\"") != std::string_view::npos;
  munmap(text, size);
  return ours;
}

}  // namespace

VirtualKeyboardClient::VirtualKeyboardClient(const std::string& xkb_text) : ours_(xkb_text) {}

std::unique_ptr<VirtualKeyboardClient> VirtualKeyboardClient::Connect(const std::string& xkb_text) {
  std::unique_ptr<VirtualKeyboardClient> client(new VirtualKeyboardClient(xkb_text));
  const auto deadline = AnswerDeadline();
  client->connection_ = WaylandConnection::Connect(deadline);
  if (!client->connection_) return nullptr;
  WaylandConnection& connection = *client->connection_;
  client->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
      connection.Bind(zwp_virtual_keyboard_manager_v1_interface, 1));
  if (client->manager_ == nullptr) return nullptr;
  client->keyboard_ =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(client->manager_, connection.seat());
  if (!connection.Roundtrip(deadline)) return nullptr;
  // The seat tells every client of the keymap of the keyboard that typed
  // last: another keyboard's, or another keymap put on ours.
  connection.HearKeymaps([owed = &client->owed_](uint32_t format, int fd, uint32_t size) {
    if (!IsOurs(format, fd, size)) *owed = true;
  });
  if (!connection.Roundtrip(deadline)) return nullptr;
  client->owed_ = true;  // what came so far was the seat's keymap
  return client;
}

VirtualKeyboardClient::~VirtualKeyboardClient() {
  if (!connection_) return;
  if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
  if (manager_ != nullptr) zwp_virtual_keyboard_manager_v1_destroy(manager_);
}

void VirtualKeyboardClient::Put(const std::string& xkb_text) {
  const KeymapFile file(xkb_text);
  // libwayland sends a copy of the descriptor.
  zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file.fd(),
                                 file.size());
}

void VirtualKeyboardClient::Keymap(const std::string& xkb_text) {
  if (Lost()) return;
  Put(xkb_text);
  ours_ = xkb_text;
  owed_ = false;
}

bool VirtualKeyboardClient::Ready() {
  if (!connection_->Read(std::chrono::milliseconds(0))) return false;
  if (!owed_) return true;
  try {
    Put(ours_);
  } catch (const std::system_error&) {
    return false;  // tried again before the next key
  }
  owed_ = false;
  return true;
}

bool VirtualKeyboardClient::Key(uint32_t evdev_code, bool press) {
  pacer_.Paced(*connection_);
  if (press ? !Ready() : Lost()) return false;
  zwp_virtual_keyboard_v1_key(
      keyboard_, NowMs(), evdev_code,
      press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  return true;
}

bool VirtualKeyboardClient::Modifiers(uint32_t depressed) {
  pacer_.Paced(*connection_);
  if (depressed != 0 ? !Ready() : Lost()) return false;
  zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed, 0, 0, 0);
  return true;
}

void VirtualKeyboardClient::Flush() {
  // Also reads what the compositor sent meanwhile, which would otherwise
  // pile up unread. No answer in time: the keys are in its socket, and it
  // handles them in order when it gets to them.
  connection_->Roundtrip(AnswerDeadline());
}

bool VirtualKeyboardClient::Lost() const {
  return connection_->Lost();
}

}  // namespace keyboard::wayland
