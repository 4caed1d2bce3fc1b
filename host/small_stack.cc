#include "host/small_stack.h"

#include <exception>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace dutch::host {
namespace {

struct Job {
  std::function<void()> body;
  std::exception_ptr failure;
};

void RunJob(Job& job) {
  try {
    job.body();
  } catch (...) {
    job.failure = std::current_exception();
  }
}

#if defined(_WIN32)
DWORD WINAPI ThreadMain(LPVOID job) {
  RunJob(*static_cast<Job*>(job));
  return 0;
}
#else
void* ThreadMain(void* job) {
  RunJob(*static_cast<Job*>(job));
  return nullptr;
}
#endif

}  // namespace

void RunOnStack(std::size_t bytes, std::function<void()> body) {
  Job job{std::move(body), nullptr};
#if defined(_WIN32)
  // Without the flag the size would be the committed part only, and the
  // reservation would stay the program's default.
  HANDLE thread = CreateThread(nullptr, bytes, ThreadMain, &job,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    throw std::system_error(static_cast<int>(GetLastError()),
                            std::system_category(), "CreateThread");
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
#else
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  if (error == 0)
    error = pthread_create(&thread, &attributes, ThreadMain, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    throw std::system_error(error, std::generic_category(), "pthread_create");
  }
  pthread_join(thread, nullptr);
#endif
  if (job.failure) std::rethrow_exception(job.failure);
}

std::size_t CurrentStackSize() {
#if defined(_WIN32)
  // The stack is one reservation: add up the regions that share the
  // allocation base of a local variable's region.
  int local = 0;
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(&local, &region, sizeof(region)) == 0) return 0;
  void* const base = region.AllocationBase;
  char* address = static_cast<char*>(base);
  std::size_t size = 0;
  while (VirtualQuery(address, &region, sizeof(region)) != 0 &&
         region.AllocationBase == base) {
    size += region.RegionSize;
    address += region.RegionSize;
  }
  return size;
#else
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) != 0) size = 0;
  pthread_attr_destroy(&attributes);
  return size;
#endif
}

}  // namespace dutch::host
