// TComPort: the opening and closing sequences, the port name, the
// announcement of received characters and the string read. Everything that
// touches the device goes through serial::Device (device.h), which the
// platform's backend provides.
#include "serial/cport.h"

#include "serial/backend.h"
#include "serial/device.h"
#include "serial/port_name.h"
#include "serial/watcher.h"

// Threads: the fields below belong to the thread that controls the
// component (the main thread for the window's ComPort, the port-scan thread
// for its probe). The hand-off reads `device` on the main thread while the
// controlling thread, if it is another one, is inside Close waiting for the
// watcher, which keeps `device` alive until the hand-off has returned.
struct TComPort::Impl {
  std::string port = "COM1";
  bool connected = false;
  // The backend the opener came from; kept so that the device and the
  // watcher never outlive it. A test may put another backend in use between
  // two openings, and the next opening then takes a fresh opener from it.
  std::shared_ptr<const serial::Backend> backend;
  std::unique_ptr<serial::PortOpener> opener;
  std::unique_ptr<serial::Device> device;    // null while closed
  std::unique_ptr<serial::Watcher> watcher;  // null while closed; ends before `device`
  // Main thread: a close is waiting for the watcher, so a loss it reports
  // now is the close's business, not news for the window.
  bool closing = false;

  // Stops the watcher and waits for its end. On the main thread a hand-off
  // the watcher has already begun is carried out during the wait, so a chunk
  // announced before the close is still handled and the wait cannot
  // deadlock against it (TThread::WaitFor serves hand-offs).
  void StopWatcher() {
    if (!watcher) return;
    watcher->RequestStop();
    watcher->WaitFor();
    watcher.reset();
  }

  // After a lost device: the watcher has ended (or is about to) and the
  // device is let go of already; this frees what is left of both.
  void Reap() {
    if (connected) return;
    StopWatcher();
    device.reset();
  }
};

TComPort::TComPort(TComponent* owner) : TComponent(owner), impl_(std::make_unique<Impl>()) {}

TComPort::~TComPort() {
  if (!impl_->connected) {
    impl_->Reap();
    return;
  }
  try {
    Close();
  } catch (...) {
    // A destructor cannot report the failed close; what it must still do is
    // end the watcher, which holds a reference to this component.
    impl_->StopWatcher();
  }
}

std::string TComPort::Port() const {
  return impl_->port;
}

void TComPort::SetPort(std::string_view text) {
  std::string name = ComPortName(text);
  if (name == impl_->port) return;
  impl_->port = std::move(name);
  if (impl_->connected) {
    Close();
    Open();
  }
}

bool TComPort::Connected() const {
  return impl_->connected;
}

void TComPort::SetConnected(bool connected) {
  if (connected) {
    Open();
  } else {
    Close();
  }
}

void TComPort::Open() {
  Impl& d = *impl_;
  if (d.connected) return;
  d.Reap();

  std::shared_ptr<const serial::Backend> in_use = serial::BackendInUse();
  if (in_use != d.backend) {
    d.opener = in_use->MakeOpener();
    d.backend = std::move(in_use);
  }
  d.device = d.opener->Open(d.port);
  d.connected = true;

  try {
    d.device->RecommendQueueSizes();
    d.device->ApplyLineSettings();
    d.device->ApplyTimeouts();
  } catch (...) {
    d.device.reset();
    d.connected = false;
    throw;
  }

  d.device->StartWatching();
  d.watcher = std::make_unique<serial::Watcher>(
      *d.backend, *d.device,
      [this](int32_t count) {
        // On the main thread, while the watcher waits. A failure to read
        // inside OnRxChar goes back to the watcher and ends it.
        if (OnRxChar) OnRxChar(this, count);
      },
      [this] {
        // On the main thread; the watcher has finished with the device and
        // ends once this returns, so it is reaped later (Reap), not here.
        Impl& i = *impl_;
        if (i.closing || !i.connected) return;
        i.device->Release();
        i.connected = false;
        if (OnDeviceLost) OnDeviceLost(this);
      });

  // A failure here leaves the port open and the watcher running: the
  // caller sees the error, Connected stays true, and a close cleans up.
  d.device->ReadModemStatus();
}

void TComPort::Close() {
  Impl& d = *impl_;
  if (!d.connected) {
    d.Reap();
    return;
  }

  // A refusal leaves everything as it was: open, watcher running.
  d.device->AbortTransfers();
  d.closing = true;
  d.StopWatcher();
  d.closing = false;
  d.device.reset();
  d.connected = false;
}

int TComPort::ReadStr(std::string& str, int count) {
  if (!impl_->device) {
    throw EComPort(serial::step::kRead, serial::BackendInUse()->NotOpenErrorCode());
  }
  if (count <= 0) {
    str.clear();
    return 0;
  }
  str.resize(static_cast<size_t>(count));
  const int read = impl_->device->Read(str.data(), count);
  str.resize(static_cast<size_t>(read));
  if (impl_->watcher) impl_->watcher->Took(read);
  return read;
}
