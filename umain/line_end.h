#pragma once

#include <string>

// Removes the first line feed of a chunk, then the first carriage return of
// what remains. Only one of each goes; the rest keeps its order.
inline void RemoveLineEnd(std::string& chunk) {
  if (const auto lf = chunk.find('\n'); lf != std::string::npos) chunk.erase(lf, 1);
  if (const auto cr = chunk.find('\r'); cr != std::string::npos) chunk.erase(cr, 1);
}
