// Running code on a thread with a stack of a chosen size, to prove that a
// walk fits in the stack the host gives its own thread.
#ifndef HOST_SMALL_STACK_H_
#define HOST_SMALL_STACK_H_

#include <cstddef>
#include <functional>

namespace dutch::host {

// Runs `body` on a new thread whose stack is `bytes` long (reserved, on
// Windows) and waits for it to end. An exception thrown by `body` is thrown
// again on the calling thread; std::system_error if no thread could start.
void RunOnStack(std::size_t bytes, std::function<void()> body);

// The size of the calling thread's whole stack, in bytes; 0 if unknown.
std::size_t CurrentStackSize();

}  // namespace dutch::host

#endif  // HOST_SMALL_STACK_H_
