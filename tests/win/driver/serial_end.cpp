/*
 * Opens a COM port for the driver at 9600 baud, 8 data bits, no parity, one stop bit and no flow
 * control, then writes raw bytes to it.
 */
#include "serial_end.h"

#include "text.h"

namespace driver {

SerialEnd::SerialEnd(const std::string& name)
    : port_(CreateFileW(Wide("\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr)) {
  if (!Opened()) return;
  DCB line{};
  line.DCBlength = sizeof line;
  GetCommState(port_.get(), &line);
  line.BaudRate = CBR_9600;
  line.ByteSize = 8;
  line.Parity = NOPARITY;
  line.StopBits = ONESTOPBIT;
  line.fBinary = TRUE;
  line.fOutxCtsFlow = FALSE;
  line.fOutxDsrFlow = FALSE;
  line.fOutX = FALSE;
  line.fInX = FALSE;
  line.fDtrControl = DTR_CONTROL_DISABLE;
  line.fRtsControl = RTS_CONTROL_DISABLE;
  SetCommState(port_.get(), &line);
}

bool SerialEnd::Send(const std::string& bytes) {
  DWORD written = 0;
  // A short write counts as failure too.
  return WriteFile(port_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) &&
         written == bytes.size();
}

}  // namespace driver
