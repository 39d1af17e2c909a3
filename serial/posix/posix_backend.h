// The Linux backend, built with the folders it is to use.
#pragma once

#include <memory>

#include "serial/backend.h"
#include "serial/posix/paths.h"

namespace serial::posix {

std::unique_ptr<Backend> MakeBackend(Paths paths);

}  // namespace serial::posix
