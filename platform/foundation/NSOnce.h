#pragma once

#include <mutex>
#include <utility>

// Once-only execution guard: the block runs once per token, even when several threads ask at
// the same time; the others wait until it has run.
using dispatch_once_t = std::once_flag;

template <class Block>
void dispatch_once(dispatch_once_t& token, Block&& block) {
  std::call_once(token, std::forward<Block>(block));
}
